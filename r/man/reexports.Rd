\docType{import}
\name{reexports}
\alias{reexports}
\alias{as_draws}
\title{Objects exported from other packages}
\description{
These objects are imported from other packages. Follow the links below to see their
documentation.
\describe{
\item{posterior}{\code{\link[posterior]{as_draws}}}
}
}
\keyword{internal}
