\name{mvrcg_count}
\alias{mvrcg_count}
\alias{print.mvrcg_count}
\title{Count Essential Graphs, or the Share of Them with a Property}
\description{
Estimates the number of essential graphs of MVR chain graphs on \code{n} nodes (those within
the bounds given, or all of them), or with \code{share} the share of them that has a property,
as \code{mvrcg-count} does with the same settings: a product of ratios of nested sets, each
estimated by the uniform chain on the larger set.
}
\usage{
mvrcg_count(n, seed = 1, threads = 1, rel_error = 0.01, share = NULL,
            generator = "philox", max_edges = NULL, max_degree = NULL,
            max_directed = NULL, max_undirected = NULL, max_bidirected = NULL)
\method{print}{mvrcg_count}(x, ...)
}
\arguments{
\item{n}{the number of nodes, from 0 to 4096.}
\item{seed}{the seed of the levels' chains, from 0 to 4294967295: the same seed with the same
  \code{threads} gives the same estimate.}
\item{threads}{the chains per level, one thread each (1 to 1024).}
\item{rel_error}{the relative standard error aimed at, between 0 and 1, split evenly over the
  levels.}
\item{share}{\code{NULL} for a count, or \code{"no_bidirected"} (the share with no bidirected
  edge) or \code{"undirected_only"} (with undirected edges only).}
\item{generator}{\code{"philox"} or \code{"rand"}, as \code{mvrcg-count --generator}.}
\item{max_edges, max_degree, max_directed, max_undirected, max_bidirected}{\code{NULL}, or
  bounds of the set counted, as \code{mvrcg-count --max-edges} and the like.}
\item{x}{a result of \code{mvrcg_count()}.}
\item{...}{not used.}
}
\value{
An object of class \code{mvrcg_count}: a list of \code{estimate}, \code{standard_error},
\code{interval} (the 95 \% interval, \code{c(low, high)}), \code{levels} (a data frame of one
row per ratio: \code{set}, \code{subset}, \code{ratio}, \code{standard_error}, \code{ess},
\code{transitions}), \code{transitions}, and the settings \code{n}, \code{bounds} (as options,
\code{""} without a bound), \code{seed}, \code{threads} and \code{generator}; for a count also
\code{base_size} (the exact size of the smallest set) and \code{chain_graphs} (the exact number
of MVR chain graphs on \code{n} nodes, as a string of its digits, which may exceed what a double
holds exactly), for a share \code{share}.

Arguments out of range give an \code{mvrcg_argument_error}, chains that would not fit the
memory available an \code{mvrcg_memory_error}. The call runs to its end; an interrupt is seen
after it.
}
\examples{
count <- mvrcg_count(4, seed = 5, threads = 2, rel_error = 0.1)
count
count$interval
mvrcg_count(4, threads = 2, rel_error = 0.1, share = "no_bidirected")$estimate
}
