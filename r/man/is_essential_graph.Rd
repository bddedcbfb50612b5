\name{is_essential_graph}
\alias{is_essential_graph}
\alias{essential_graph_of}
\title{The Validity Test and the Essential Graph}
\description{
\code{is_essential_graph()} is the chain's test of a state: whether the graph is the essential
graph of some MVR chain graph. \code{essential_graph_of()} gives the essential graph of an MVR
chain graph.
}
\usage{
is_essential_graph(graph)
essential_graph_of(graph)
}
\arguments{
\item{graph}{an \code{n x n} matrix of edge codes (see \code{\link{mvrcg-package}}).}
}
\value{\code{TRUE} or \code{FALSE}; an integer matrix of edge codes.}
\examples{
collider <- matrix(0L, 3, 3)
collider[1, 3] <- collider[2, 3] <- 1L
collider[3, 1] <- collider[3, 2] <- -1L
is_essential_graph(collider)
}
