\name{mvrcg_sample}
\alias{mvrcg_sample}
\alias{print.mvrcg_run}
\title{Run Chains of Essential Graphs}
\description{
Runs \code{chains} chains (ids \code{first_chain_id} and on) from the empty graph on \code{n}
nodes, each on a thread of its own, and keeps a sample after every \code{its} transitions, as
\code{mvrcg-sampler} does with the same options.
}
\usage{
mvrcg_sample(n, its, samples, seed = NULL, chains = 1, first_chain_id = 0,
             generator = "philox", target_ess = NULL, kernel = "local",
             max_edges = NULL, max_degree = NULL, max_directed = NULL,
             max_undirected = NULL, max_bidirected = NULL)
\method{print}{mvrcg_run}(x, ...)
}
\arguments{
\item{n}{the number of nodes.}
\item{its}{the transitions between two samples.}
\item{samples}{the samples of each chain (with \code{target_ess}, the most it takes).}
\item{seed}{the run seed, from 0 to 4294967295; \code{NULL} takes the calendar time in
  seconds, which the result keeps.}
\item{chains}{the number of chains.}
\item{first_chain_id}{the id of the first chain.}
\item{generator}{the random source: \code{"philox"} (each chain its own stream) or
  \code{"rand"} (the C library's \code{rand()} of earlier versions), as the sampler's
  \code{--generator}.}
\item{target_ess}{\code{NULL}, or a number from 1 to 100000000: the run is planned as
  \code{mvrcg-sampler --target-ess} plans it and stops at the first check where the samples
  after the warm-up it finds, at the spacing it finds, are worth \code{target_ess} independent
  ones in every statistic (R-hat at most 1.01), or at \code{samples}.}
\item{kernel}{the transitions: \code{"local"}, \code{"mixed"} or \code{"component"}, as the sampler's
  \code{--kernel}.}
\item{max_edges, max_degree, max_directed, max_undirected, max_bidirected}{\code{NULL}, or
  upper bounds that restrict the chain to the essential graphs within them, as the sampler's
  \code{--max-edges} and the like; bounds whose set the chain's moves are not known to connect
  are refused with the sampler's message.}
\item{x}{a run.}
\item{...}{not used.}
}
\value{
An object of class \code{mvrcg_run}: a list of \code{graphs}, an integer array
\code{n x n x samples x chains} (\code{graphs[, , i + 1, k]} is sample \code{i} of the
\code{k}-th chain), \code{n}, \code{its_between_samples}, \code{n_samples} (the samples held per
chain), \code{seed}, \code{generator}, \code{chain_ids}, \code{chain_seeds}, the
\code{accepted} and \code{proposed} transitions of each chain, and \code{kernel}. With
\code{target_ess}, \code{graphs} holds the samples up to the check that ended the run, and
\code{target} what it decided: \code{target_ess}, \code{reached}, \code{samples} (per chain),
\code{warmup_found}, \code{warmup}, \code{thin}, \code{kept}, \code{least_ess} and
\code{largest_rhat} (\code{NA} where no statistic has them); the kept samples are
\code{graphs[, , seq(warmup + 1, samples, by = thin), ]}.

The graphs are exactly those that
\code{mvrcg-sampler --seed SEED --chains CHAINS --chain-id FIRST_CHAIN_ID --generator GENERATOR
--kernel KERNEL [--target-ess N] [--max-edges M ...] n its samples PATH}
writes. A result that would not fit the machine's memory is refused before anything is
allocated (\code{mvrcg_memory_error}); an argument out of range gives an
\code{mvrcg_argument_error}. The call runs to its end; an interrupt is seen after it.
}
\examples{
run <- mvrcg_sample(5, 10, 20, seed = 42, chains = 2)
run
run$graphs[, , 20, 1]  # the last sample of the first chain
bounded <- mvrcg_sample(6, 10, 50, seed = 1, max_edges = 3, max_bidirected = 0)
max(statistics(bounded)[, , "adjacencies"])
planned <- mvrcg_sample(5, 10, 100000, seed = 3, chains = 2, target_ess = 200)
planned$target$reached
dim(planned$graphs)
}
