// What every benchmark here does the same way: time a call, run ours and its anchor in interleaved rounds
// (so that a change of the machine's load hits both alike), and print each figure as its median with the
// range over the rounds, the ratio of the medians with the range of the per-round ratios, and the load
// average the figures were taken at (the machine is shared).
#ifndef BENCH_SUPPORT_H
#define BENCH_SUPPORT_H

#include <stdio.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace bench {

struct Figures {
	double median, low, high;
};

// The median (the upper one of an even count) and the extremes; all zero for no values.
inline Figures
Summary(std::vector<double> values)
{
	if (values.empty())
		return {0, 0, 0};
	std::sort(values.begin(), values.end());
	return {values[values.size() / 2], values.front(), values.back()};
}

inline double
Median(const std::vector<double>& values)
{
	return Summary(values).median;
}

// Milliseconds one call of work takes, on the monotonic clock.
inline double
TimeMs(const std::function<void()>& work)
{
	auto start = std::chrono::steady_clock::now();
	work();
	return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The figures of ours and the anchor, one per round, taken alternately.
struct Comparison {
	std::vector<double> ours;
	std::vector<double> anchor;

	// ours[i] / anchor[i] per round: above 1 means ours took more (for times) or made more (for rates).
	std::vector<double> Ratios() const
	{
		std::vector<double> ratios;
		for (size_t i = 0; i < ours.size() && i < anchor.size(); i++)
			ratios.push_back(anchor[i] != 0 ? ours[i] / anchor[i] : 0);
		return ratios;
	}
	// What a rate is made of a count and each round's seconds: count per second.
	static std::vector<double> Rates(double count, const std::vector<double>& seconds)
	{
		std::vector<double> rates;
		for (double s : seconds)
			rates.push_back(s > 0 ? count / s : 0);
		return rates;
	}
};

// rounds rounds, each running ours and then the anchor; each returns its figure for the round.
inline Comparison
Interleave(int rounds, const std::function<double()>& ours, const std::function<double()>& anchor)
{
	Comparison result;
	for (int round = 0; round < rounds; round++) {
		result.ours.push_back(ours());
		result.anchor.push_back(anchor());
	}
	return result;
}

// The one-minute load average, as /proc/loadavg has it ("?" where it cannot be read).
inline std::string
LoadAverage()
{
	FILE* file = fopen("/proc/loadavg", "r");
	if (file == NULL)
		return "?";
	char text[32] = "?";
	if (fscanf(file, "%31s", text) != 1)
		text[0] = '?', text[1] = '\0';
	fclose(file);
	return text;
}

// One line: what, our median (range) in unit, the anchor's, the ratio of the medians with the per-round
// range, and the goal (e.g. ">= 2.0"; NULL for none).
inline void
PrintComparison(const char* what, const char* unit, const Comparison& figures, const char* anchor,
	const char* goal)
{
	Figures o = Summary(figures.ours), a = Summary(figures.anchor), r = Summary(figures.Ratios());
	printf("%-34s %8.1f %s (%.1f-%.1f)   %-26s %8.1f %s (%.1f-%.1f)   ratio %.2f (%.2f-%.2f)", what, o.median,
		unit, o.low, o.high, anchor, a.median, unit, a.low, a.high, a.median != 0 ? o.median / a.median : 0,
		r.low, r.high);
	if (goal != NULL)
		printf("  goal %s", goal);
	printf("   [load %s]\n", LoadAverage().c_str());
	fflush(stdout);
}

}	// namespace bench

#endif
