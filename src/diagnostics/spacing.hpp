#pragma once

namespace mvrcg {

// Draws count as near-independent where their autocorrelation time is at most this many draws:
// for autocorrelations that fall geometrically, consecutive draws are then correlated by less
// than 0.1.
inline constexpr double NEAR_INDEPENDENT_IAT = 1.2;

// The correlation of consecutive draws that a suggested spacing leaves, where the
// autocorrelations fall geometrically: e^-4, about 0.02 (an autocorrelation time of 1.04).
inline constexpr double SPACED_LOG_CORRELATION = -4.0;

// Whether `draws` draws (over all chains) whose autocorrelation time is estimated at `iat`
// draws are near-independent: where the estimate lies within two of its standard errors of
// NEAR_INDEPENDENT_IAT. The standard error of an autocorrelation time summed over a window of
// M lags is about iat x sqrt(2 (2M + 1) / draws) (Sokal 1997); for near-independent draws the
// initial monotone sequence stops after a pair or two, M = 2. Without a count of draws (0), the
// estimate is taken as it is.
bool nearIndependent(double iat, double draws);

// The spacing, in transitions, at which consecutive draws are near-independent, from `draws`
// draws `spacing` transitions apart whose autocorrelation time is `iat` draws. The lag-one
// correlation of such draws is taken as r = (iat - 1) / (iat + 1), as for autocorrelations that
// fall geometrically, rho(t) = r^t; the spacing that brings it to e^-4 is
// spacing x 4 / ln(1 / r), rounded up: about 2 x iat x spacing for correlated draws. Draws
// already near-independent (nearIndependent) are at a spacing that suffices, and they cannot
// tell how much less would do: the suggestion is their own spacing. So a run at the suggested
// spacing is told that it suffices, which makes the rule hold when followed. At least one
// transition.
double suggestedSpacing(double iat, double spacing, double draws);

}  // namespace mvrcg
