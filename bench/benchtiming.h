#pragma once

// The median time of runs of a piece of work, in milliseconds, for the benchmarks' tables.

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

inline double MedianMs(int runs, const std::function<void()>& work) {
    std::vector<qint64> ns;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        work();
        ns.push_back(t.nsecsElapsed());
    }
    std::sort(ns.begin(), ns.end());
    return double(ns[ns.size() / 2]) / 1e6;
}
