\name{is_essential_graph}
\alias{is_essential_graph}
\alias{essential_graph_of}
\alias{class_members}
\title{The Validity Test, the Essential Graph and the Members of its Class}
\description{
\code{is_essential_graph()} is the chain's test of a state: whether the graph is the essential
graph of some MVR chain graph. \code{essential_graph_of()} gives the essential graph of an MVR
chain graph. \code{class_members()} lists the MVR chain graphs whose essential graph is the
graph given, as \code{mvrcg-enumerate --members} lists them: found from the definitions (the
graphs of directed and bidirected edges on its skeleton with its unshielded colliders), in the
same order.
}
\usage{
is_essential_graph(graph)
essential_graph_of(graph)
class_members(graph)
}
\arguments{
\item{graph}{an \code{n x n} matrix of edge codes (see \code{\link{mvrcg-package}}).}
}
\value{\code{TRUE} or \code{FALSE}; an integer matrix of edge codes; an integer array
\code{n x n x members} of the members (\code{dim(...)[3]} is their number). \code{class_members()}
refuses a graph that is no essential graph with an \code{mvrcg_data_error}, and one of more than
15 edges or 32 nodes, whose members are not listed, with an \code{mvrcg_argument_error}.}
\examples{
collider <- matrix(0L, 3, 3)
collider[1, 3] <- collider[2, 3] <- 1L
collider[3, 1] <- collider[3, 2] <- -1L
is_essential_graph(collider)
members <- class_members(collider)  # V0 -> V2 <- V1, V0 <-> V2 <- V1, ...
dim(members)[3]
}
