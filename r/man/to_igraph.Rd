\name{to_igraph}
\alias{to_igraph}
\title{A Graph as an igraph Graph}
\description{
The graph as a directed \pkg{igraph} graph on vertices named \code{V0}, \code{V1}, ... (as the
sample files name the nodes), one edge per adjacency: a directed edge from its tail to its head,
an undirected or bidirected edge from the lower node to the higher. Each edge has the attribute
\code{type} (\code{"directed"}, \code{"undirected"} or \code{"bidirected"}) and
\code{arrow.mode} (2, 0 or 3), \code{color} and \code{lty}, so that \code{plot()} draws each
kind in its own style, as the report page of \code{mvrcg-summary --html} does: a directed edge
as a solid blue arrow with its head at the head node, an undirected one as a solid grey line
without heads, a bidirected one as a dashed orange line with heads at both ends.
}
\usage{to_igraph(graph)}
\arguments{
\item{graph}{an \code{n x n} matrix of edge codes (see \code{\link{mvrcg-package}}).}
}
\value{An \code{igraph} graph. Needs the package \pkg{igraph}.}
\examples{
if (requireNamespace("igraph", quietly = TRUE)) {
  run <- mvrcg_sample(6, 100, 1, seed = 3)
  g <- to_igraph(run[["graphs"]][, , 1, 1])
  igraph::E(g)$type
  plot(g)
}
}
