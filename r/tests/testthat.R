library(testthat)
library(mvrcg)

test_check("mvrcg")
