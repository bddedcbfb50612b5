\name{statistics}
\alias{statistics}
\alias{statistics.mvrcg_run}
\alias{statistics.default}
\alias{as_draws.mvrcg_run}
\alias{as_draws_array.mvrcg_run}
\alias{as_draws_df.mvrcg_run}
\alias{as_draws_matrix.mvrcg_run}
\alias{as_draws_list.mvrcg_run}
\title{Statistics of Sampled Graphs}
\description{
The statistics of \code{mvrcg-summary} of every graph: the undirected, directed and bidirected
edges, the adjacencies, and the indicators (1 or 0) of a graph without bidirected edges and of
one with undirected edges only, named as the columns of the sampler's statistics table.
}
\usage{
statistics(x)
\method{statistics}{mvrcg_run}(x)
\method{statistics}{default}(x)
\method{as_draws}{mvrcg_run}(x, ...)
\method{as_draws_array}{mvrcg_run}(x, ...)
\method{as_draws_df}{mvrcg_run}(x, ...)
\method{as_draws_matrix}{mvrcg_run}(x, ...)
\method{as_draws_list}{mvrcg_run}(x, ...)
}
\arguments{
\item{x}{a run (\code{mvrcg_run}), a graph, or an array \code{n x n x ...} of graphs.}
\item{...}{not used.}
}
\value{
For a run, a numeric array \code{samples x chains x statistics}; for a graph, a named vector;
for an array of graphs, an array of its further dimensions by the statistics.
\code{as_draws()} gives the statistics of a run as a \pkg{posterior} \code{draws_array}, the
samples as iterations and the chains as chains: only the statistics are variables;
\code{as_draws_array()}, \code{as_draws_df()}, \code{as_draws_matrix()} and
\code{as_draws_list()} give the same draws in \pkg{posterior}'s other formats. The package
exports these generics of \pkg{posterior} and its \code{summarise_draws()}, so that they work
without \code{posterior::} or \code{library(posterior)}.
}
\examples{
run <- mvrcg_sample(6, 20, 100, seed = 1, chains = 2)
statistics(run[["graphs"]][, , 100, 1])
summarise_draws(as_draws(run))
head(as_draws_df(run))
}
