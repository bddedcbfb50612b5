\name{to_ggm}
\alias{to_ggm}
\alias{from_ggm}
\title{Graphs as ggm's Adjacency Matrices}
\description{
\code{to_ggm()} gives a graph as the adjacency matrix of mixed graphs of the package \pkg{ggm}
(its \code{makeMG()} and \code{MarkEqRcg()}, say): element \code{[a, b]} is 1 for an arrow
\code{a -> b} (and \code{[b, a]} is 0), 10 for a line \code{a - b} and 100 for an arc
\code{a <-> b} (both ways), 0 where the nodes are not adjacent; rows and columns are named
\code{V0}, \code{V1}, ... as the sample files name the nodes. \code{from_ggm()} reads such a
matrix back as a graph of edge codes.
}
\usage{
to_ggm(graph)
from_ggm(amat)
}
\arguments{
\item{graph}{an \code{n x n} matrix of edge codes (see \code{\link{mvrcg-package}}).}
\item{amat}{an \code{n x n} numeric matrix of \pkg{ggm}'s codes; its names are not used, its
  rows and columns are the nodes in order.}
}
\value{
\code{to_ggm()}: an integer matrix with dimnames. \code{from_ggm()}: an integer matrix of edge
codes. \code{from_ggm(to_ggm(g))} is \code{g}. A pair of nodes with more than one edge (the sums
of \pkg{ggm}, such as 11 or 101, or arrows both ways), a loop, or a line or arc in one cell only
is refused with an \code{mvrcg_data_error} that names the cells.
}
\examples{
g <- matrix(0L, 3, 3)
g[1, 2] <- 1L; g[2, 1] <- -1L  # V0 -> V1
g[2, 3] <- 3L; g[3, 2] <- 3L   # V1 <-> V2
to_ggm(g)
identical(from_ggm(to_ggm(g)), g)
if (requireNamespace("ggm", quietly = TRUE)) {
  h <- g
  h[1, 2] <- 3L; h[2, 1] <- 3L  # V0 <-> V1 <-> V2: the same collider at V1
  ggm::MarkEqRcg(to_ggm(g), to_ggm(h))
}
}
