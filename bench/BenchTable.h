// Figures of the benchmarks: timings, interleaved runs of a program and its bare baseline, and the one table
// printed at the end (metric, program, baseline, ratio min and median, goal, met).
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace Bench {

// Milliseconds since an arbitrary start, with the performance counter's resolution.
double NowMs();

// Minimum and median of a set of figures.
struct TStats {
    double Min = 0;
    double Median = 0;
    double Max = 0;
    static TStats Of(std::vector<double> values);
};

// One row of the table.
struct TRow {
    std::wstring Metric;
    std::wstring Program;   // the program's figure, with its unit
    std::wstring Baseline;  // the bare baseline's figure
    std::wstring Ratio;     // "min / median", or "-" for an absolute goal
    std::wstring Goal;
    bool Met = false;
    // A row shown for comparison only (against an old baseline whose goal the fair floors replaced): its "met"
    // column says "-" and it does not decide the bench's exit status.
    bool Informational = false;
};

// Runs program and baseline alternately, rounds times (after one untimed warm-up of each); each returns its
// figure (milliseconds, or whatever the row compares). Returns the program's figures, the baseline's and their
// ratios, pair by pair.
struct TPairs {
    std::vector<double> Program;
    std::vector<double> Baseline;
    std::vector<double> Ratios;
};
TPairs Interleave(int rounds, const std::function<double()>& program, const std::function<double()>& baseline,
                  bool warmUp = true);

// Runs several programs in turn, rounds times after one untimed warm-up of each; the order rotates every round
// so that no program always follows the same other one. Returns each program's figures.
std::vector<std::vector<double>> InterleaveAll(int rounds, const std::vector<std::function<double()>>& programs);
// The pairs of programs[i] against programs[k] from InterleaveAll's figures.
TPairs PairsOf(const std::vector<std::vector<double>>& figures, size_t program, size_t baseline);

// A ratio row: met when the median ratio is at most goal.
TRow RatioRow(const std::wstring& metric, const TPairs& pairs, double goal, const std::wstring& unit = L"ms");
// A row for comparison only: the ratio against an old baseline, without a goal.
TRow InformationalRow(const std::wstring& metric, const TPairs& pairs, const std::wstring& unit = L"ms");
// An absolute row: met when the program's median figure is at most goal (in unit).
TRow AbsoluteRow(const std::wstring& metric, const TPairs& pairs, double goal, const std::wstring& unit);

// "12.3" with the given number of decimals.
std::wstring Fixed(double value, int decimals = 1);

// Progress lines while the benchmarks run (standard error, UTF-8).
void Say(const std::wstring& line);
// The table, in UTF-8 on standard output.
void PrintTable(const std::vector<TRow>& rows);

}  // namespace Bench
