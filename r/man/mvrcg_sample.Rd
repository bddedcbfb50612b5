\name{mvrcg_sample}
\alias{mvrcg_sample}
\alias{print.mvrcg_run}
\title{Run Chains of Essential Graphs}
\description{
Runs \code{chains} chains (ids \code{first_chain_id} and on) from the empty graph on \code{n}
nodes, each on a thread of its own, and keeps a sample after every \code{its} transitions.
}
\usage{
mvrcg_sample(n, its, samples, seed = NULL, chains = 1, first_chain_id = 0)
\method{print}{mvrcg_run}(x, ...)
}
\arguments{
\item{n}{the number of nodes.}
\item{its}{the transitions between two samples.}
\item{samples}{the samples of each chain.}
\item{seed}{the run seed, from 0 to 4294967295; \code{NULL} takes the calendar time in
  seconds, which the result keeps.}
\item{chains}{the number of chains.}
\item{first_chain_id}{the id of the first chain.}
\item{x}{a run.}
\item{...}{not used.}
}
\value{
An object of class \code{mvrcg_run}: a list of \code{graphs}, an integer array
\code{n x n x samples x chains} (\code{graphs[, , i + 1, k]} is sample \code{i} of the
\code{k}-th chain), \code{n}, \code{its_between_samples}, \code{n_samples}, \code{seed},
\code{chain_ids}, \code{chain_seeds}, and the \code{accepted} and \code{proposed} transitions
of each chain.

The graphs are exactly those that
\code{mvrcg-sampler --seed SEED --chains CHAINS --chain-id FIRST_CHAIN_ID n its samples PATH}
writes. A result that would not fit the machine's memory is refused before anything is
allocated (\code{mvrcg_memory_error}); an argument out of range gives an
\code{mvrcg_argument_error}. The call runs to its end; an interrupt is seen after it.
}
\examples{
run <- mvrcg_sample(5, 10, 20, seed = 42, chains = 2)
run
run$graphs[, , 20, 1]  # the last sample of the first chain
}
