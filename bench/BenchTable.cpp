#include "BenchTable.h"

#include <algorithm>
#include <cstdio>

#include "rtl/Text.h"

namespace Bench {

double NowMs() {
    // The frequency is fixed while the system runs, so it is asked for once, on the first call. At
    // 10,000,000 ticks a second, 25,000 ticks are 2.5 ms.
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) * 1000.0 / frequency;
}

// Sorts its own copy, so the caller's figures stay in the order of the rounds. No values give
// zeros. The median of 9, 1, 4 is 4; that of 4, 1, 3, 2 is (2 + 3) / 2 = 2.5.
TStats TStats::Of(std::vector<double> values) {
    TStats s;
    if (values.empty()) return s;
    std::sort(values.begin(), values.end());
    s.Min = values.front();
    s.Max = values.back();
    const size_t n = values.size();
    s.Median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return s;
}

TPairs Interleave(int rounds, const std::function<double()>& program, const std::function<double()>& baseline,
                  bool warmUp) {
    if (warmUp) {
        (void)program();
        (void)baseline();
    }
    TPairs pairs;
    for (int i = 0; i < rounds; ++i) {
        // The order alternates too, so neither side always runs on a cache the other has just warmed.
        double p, b;
        if (i % 2 == 0) {
            p = program();
            b = baseline();
        } else {
            b = baseline();
            p = program();
        }
        pairs.Program.push_back(p);
        pairs.Baseline.push_back(b);
        // A baseline of 0 gives the ratio 0 in place of a division by zero.
        pairs.Ratios.push_back(b > 0 ? p / b : 0);
    }
    return pairs;
}

std::vector<std::vector<double>> InterleaveAll(int rounds, const std::vector<std::function<double()>>& programs) {
    for (const auto& program : programs) (void)program();
    std::vector<std::vector<double>> figures(programs.size());
    for (int i = 0; i < rounds; ++i)
        for (size_t k = 0; k < programs.size(); ++k) {
            const size_t which = (k + static_cast<size_t>(i)) % programs.size();
            figures[which].push_back(programs[which]());
        }
    return figures;
}

TPairs PairsOf(const std::vector<std::vector<double>>& figures, size_t program, size_t baseline) {
    TPairs pairs;
    pairs.Program = figures[program];
    pairs.Baseline = figures[baseline];
    for (size_t i = 0; i < pairs.Program.size() && i < pairs.Baseline.size(); ++i)
        pairs.Ratios.push_back(pairs.Baseline[i] > 0 ? pairs.Program[i] / pairs.Baseline[i] : 0);
    return pairs;
}

std::wstring Fixed(double value, int decimals) {
    wchar_t buffer[64];
    swprintf(buffer, 64, L"%.*f", decimals, value);
    return buffer;
}

namespace {
std::wstring Figure(const TStats& s, const std::wstring& unit) {
    return Fixed(s.Min) + L" / " + Fixed(s.Median) + L" " + unit;
}
}  // namespace

TRow RatioRow(const std::wstring& metric, const TPairs& pairs, double goal, const std::wstring& unit) {
    const TStats ratio = TStats::Of(pairs.Ratios);
    TRow row;
    row.Metric = metric;
    row.Program = Figure(TStats::Of(pairs.Program), unit);
    row.Baseline = Figure(TStats::Of(pairs.Baseline), unit);
    row.Ratio = Fixed(ratio.Min, 2) + L" / " + Fixed(ratio.Median, 2);
    row.Goal = L"<= " + Fixed(goal, 2) + L"x";
    row.Met = ratio.Median <= goal;
    return row;
}

TRow InformationalRow(const std::wstring& metric, const TPairs& pairs, const std::wstring& unit) {
    TRow row = RatioRow(metric, pairs, 0, unit);
    row.Goal = L"-";
    row.Met = true;
    row.Informational = true;
    return row;
}

TRow AbsoluteRow(const std::wstring& metric, const TPairs& pairs, double goal, const std::wstring& unit) {
    const TStats program = TStats::Of(pairs.Program);
    TRow row;
    row.Metric = metric;
    row.Program = Figure(program, unit) + L" (max " + Fixed(program.Max) + L")";
    row.Baseline = Figure(TStats::Of(pairs.Baseline), unit);
    // The ratio is only shown here; the goal is checked against the program's own median.
    if (!pairs.Ratios.empty()) {
        const TStats ratio = TStats::Of(pairs.Ratios);
        row.Ratio = Fixed(ratio.Min, 2) + L" / " + Fixed(ratio.Median, 2);
    } else {
        row.Ratio = L"-";
    }
    row.Goal = L"<= " + Fixed(goal, 0) + L" " + unit;
    row.Met = program.Median <= goal;
    return row;
}

void Say(const std::wstring& line) {
    const std::string bytes = Text::ToUtf8(line + L"\n");
    fwrite(bytes.data(), 1, bytes.size(), stderr);
    fflush(stderr);
}

void PrintTable(const std::vector<TRow>& rows) {
    const std::vector<std::wstring> head = {L"metric", L"program (min / median)", L"floor or baseline (min / median)",
                                            L"ratio min / median", L"goal", L"met"};
    std::vector<std::vector<std::wstring>> cells{head};
    for (const auto& r : rows) cells.push_back({r.Metric, r.Program, r.Baseline, r.Ratio, r.Goal, r.Informational ? L"-" : r.Met ? L"yes" : L"NO"});
    std::wstring out;
    for (size_t i = 0; i < cells.size(); ++i) {
        out += L"|";
        for (const auto& c : cells[i]) out += L" " + c + L" |";
        out += L"\n";
        if (i == 0) {
            out += L"|";
            for (size_t k = 0; k < head.size(); ++k) out += L"---|";
            out += L"\n";
        }
    }
    const std::string bytes = Text::ToUtf8(out);
    fwrite(bytes.data(), 1, bytes.size(), stdout);
    fflush(stdout);
}

}  // namespace Bench
