\name{mvrcg-package}
\alias{mvrcg-package}
\alias{mvrcg}
\docType{package}
\title{Sample Essential Graphs of Multivariate-Regression Chain Graphs}
\description{
The chain of the \code{mvrcg-sampler} programs from R, and the files of their runs read back.
A graph is an \eqn{n \times n}{n x n} integer matrix of edge codes: element \code{[a + 1, b + 1]}
holds cell \code{[a][b]} of the sample files, the edge between nodes \code{a} and \code{b} (from
0) as seen from \code{a}: \code{0} none, \code{1} \code{a -> b}, \code{-1} \code{b -> a},
\code{2} \code{a - b} (undirected), \code{3} \code{a <-> b} (bidirected); element
\code{[b + 1, a + 1]} holds the partner code.

\code{\link{mvrcg_sample}} runs chains, \code{\link{read_run}} reads a run of the sampler,
\code{\link{statistics}} and \code{\link{as_draws}} give the statistics of the samples,
\code{\link{to_igraph}} one graph as an \pkg{igraph} graph, \code{\link{to_ggm}} and
\code{\link{from_ggm}} to and from \pkg{ggm}'s adjacency matrices; \code{\link{mvrcg_count}}
estimates how many essential graphs there are, or the share of them with a property.

Refusals are conditions of class \code{mvrcg_error} and one of \code{mvrcg_argument_error} (an
argument out of range), \code{mvrcg_data_error} (a run record, sample or graph that is not what
it must be), \code{mvrcg_file_error} (a file that cannot be read), \code{mvrcg_memory_error} (a
result that would not fit the machine's memory) and \code{mvrcg_system_error}, with the messages
of the command-line programs.
}
\keyword{package}
