\name{read_run}
\alias{read_run}
\alias{run_reader}
\alias{next_sample}
\alias{for_each_sample}
\title{Read the Samples of a Run}
\description{
Reads the samples of the run of a run record (\code{.run.json}) in any layout of the sampler
(sample files, streams, gzip-compressed streams): every sample that all of its chains have
completed, looked for beside the record (wherever the run wrote them), as
\code{mvrcg-summary --record} reads them.
}
\usage{
read_run(record)
run_reader(record)
next_sample(reader)
for_each_sample(record, f)
}
\arguments{
\item{record}{the path of a run record.}
\item{reader}{a reader of \code{run_reader()}.}
\item{f}{a function of \code{(graph, chain, sample)}, called for every sample.}
}
\value{
\code{read_run()}: all samples at once, as an \code{mvrcg_run} (see \code{\link{mvrcg_sample}})
with the record's facts and \code{layout} and \code{record}.

\code{run_reader()}: a reader that holds one graph at a time, with the record's facts as
\code{facts}; \code{next_sample()} gives the next sample as \code{list(chain, sample, graph)}
(the chain id, the sample index from 0 and the graph), chain after chain, and \code{NULL} after
the last.

\code{for_each_sample()}: the number of samples, invisibly, after calling \code{f} for each of
them in the same order.

A file that cannot be read gives an \code{mvrcg_file_error}; a record or a sample that is not
what it must be an \code{mvrcg_data_error} with \code{mvrcg-summary}'s message
(\code{PATH:LINE: ...}).
}
\examples{
\dontrun{
# After mvrcg-sampler --seed 42 --layout stream.gz 5 10 250 out/
run <- read_run("out/essCG.n5.it10.run.json")
reader <- run_reader("out/essCG.n5.it10.run.json")
while (!is.null(sample <- next_sample(reader))) print(sum(sample$graph != 0) / 2)
}
}
