kvn80_add_test(test_frame test_frame.cpp LIBS kvn80_link)
kvn80_add_test(test_codec test_codec.cpp LIBS kvn80_link)
