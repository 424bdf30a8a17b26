# Turns one scdoc source into a compressed manual page:
#   cmake -DSCDOC=scdoc -DGZIP=gzip -DSOURCE=x.1.scd -DPAGE=x.1.gz -P manpage.cmake
# gzip -n leaves out the name and time, so the same source gives the same page.
get_filename_component(roff "${PAGE}" NAME_WLE)
get_filename_component(dir "${PAGE}" DIRECTORY)
set(roff "${dir}/${roff}")
execute_process(COMMAND "${SCDOC}" INPUT_FILE "${SOURCE}" OUTPUT_FILE "${roff}"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${roff}")
  message(FATAL_ERROR "scdoc failed on ${SOURCE}")
endif()
execute_process(COMMAND "${GZIP}" -9 -n -c "${roff}" OUTPUT_FILE "${PAGE}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE "${PAGE}")
  message(FATAL_ERROR "gzip failed on ${roff}")
endif()
