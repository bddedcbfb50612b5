\docType{import}
\name{reexports}
\alias{reexports}
\alias{as_draws}
\alias{as_draws_array}
\alias{as_draws_df}
\alias{as_draws_matrix}
\alias{as_draws_list}
\alias{summarise_draws}
\title{Objects exported from other packages}
\description{
These objects are imported from other packages. Follow the links below to see their
documentation.
\describe{
\item{posterior}{\code{\link[posterior]{as_draws}}, \code{\link[posterior:draws_array]{as_draws_array}},
  \code{\link[posterior:draws_df]{as_draws_df}}, \code{\link[posterior:draws_matrix]{as_draws_matrix}},
  \code{\link[posterior:draws_list]{as_draws_list}}, \code{\link[posterior:draws_summary]{summarise_draws}}}
}
}
\keyword{internal}
