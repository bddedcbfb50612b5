#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace mvrcg {

// The draws of one scalar statistic: one series per chain, in sample order, all of one length.
using ChainDraws = std::vector<std::vector<double>>;
// The same draws seen where they lie, copied nowhere: what the routines below read. Every
// routine that takes ChainDraws takes a span of these as well.
using ChainView = std::span<const double>;
using ChainViews = std::vector<ChainView>;
ChainViews viewsOf(const ChainDraws& chains);

// What the summary reports for one statistic over all chains. A value is absent where it is
// undefined: for a statistic that takes one value in every sample, and for chains too short to
// be split into halves.
struct Diagnostics {
  double mean = 0.0;
  std::optional<double> mcse;     // Monte Carlo standard error of the mean
  std::optional<double> essBulk;  // effective sample size of the rank-normalised draws
  std::optional<double> rhat;     // +infinity when every half-chain is constant but they differ
  // Integrated autocorrelation time of the split draws themselves, in draws: the mcse is their
  // standard deviation times sqrt(iat / draws).
  std::optional<double> iat;
};

// Two halves of two draws each are the least that a within-chain variance needs.
inline constexpr std::size_t MIN_DRAWS_PER_CHAIN = 4;

// Mean, Monte Carlo standard error, bulk effective sample size and rank-normalised split R-hat
// (the larger of the bulk value and the value of the draws folded about their median), after
// Vehtari, Gelman, Simpson, Carpenter and Bürkner (2021). One chain is split into halves like
// any other, so a drift within it still shows in R-hat. The standard error is that of the draws
// themselves, over the effective sample size of the split draws without rank normalisation,
// whose integrated autocorrelation time is reported too. Takes at least one chain, all chains of
// one length of at least one draw.
Diagnostics diagnose(std::span<const ChainView> chains);
inline Diagnostics diagnose(const ChainDraws& chains) { return diagnose(viewsOf(chains)); }

// The building blocks, each usable on its own.

// The standard normal quantile: the x with P(Z <= x) = p, for 0 < p < 1.
double normalQuantile(double p);

// Sample variance of all draws of all chains together, with the n - 1 denominator.
double pooledVariance(std::span<const ChainView> chains);
inline double pooledVariance(const ChainDraws& chains) { return pooledVariance(viewsOf(chains)); }

// Every chain cut into its first and second half; the middle draw of an odd length is dropped.
ChainDraws splitChains(const ChainDraws& chains);
// The halves as views into the chains.
ChainViews splitChains(std::span<const ChainView> chains);

// Each draw replaced by the normal quantile of its fractional rank among all draws of all
// chains, (r - 3/8) / (S + 1/4), ties sharing their average rank.
ChainDraws rankNormalized(ChainDraws chains);

// Integrated autocorrelation time tau = 1 + 2 sum_t rho(t), in draws, of chains of at least two
// draws that are not all equal: Geyer's initial monotone sequence over the multi-chain
// autocorrelations, at least 1 / log10 S for S draws. For an AR(1) series with coefficient phi
// it estimates (1 + phi) / (1 - phi).
double integratedAutocorrelationTime(std::span<const ChainView> chains);
inline double integratedAutocorrelationTime(const ChainDraws& chains) {
  return integratedAutocorrelationTime(viewsOf(chains));
}

// S / tau for S draws: at most S log10 S. It agrees with the estimators of Stan's successors
// (R's posterior package) wherever the halves hold six draws or more.
double effectiveSampleSize(std::span<const ChainView> chains);
inline double effectiveSampleSize(const ChainDraws& chains) {
  return effectiveSampleSize(viewsOf(chains));
}

// The classic potential scale reduction sqrt(var+ / W) for chains of at least two draws that
// are not all equal.
double basicRhat(std::span<const ChainView> chains);
inline double basicRhat(const ChainDraws& chains) { return basicRhat(viewsOf(chains)); }

}  // namespace mvrcg
