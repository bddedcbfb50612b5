# statistics(), as_draws() and the summary's means.

test_that("statistics count every kind of edge of a graph", {
  cases <- list(
    list(label = "no nodes", graph = graph_of(0), values = c(0, 0, 0, 0, 1, 1)),
    list(label = "empty", graph = graph_of(3), values = c(0, 0, 0, 0, 1, 1)),
    list(label = "one of each", values = c(1, 1, 1, 3, 0, 0),
         graph = graph_of(4, c(0, 1, TO), c(1, 2, UNDIRECTED), c(2, 3, BIDIRECTED))),
    list(label = "undirected only", values = c(2, 0, 0, 2, 1, 1),
         graph = graph_of(3, c(0, 1, UNDIRECTED), c(1, 2, UNDIRECTED))),
    list(label = "directed both ways", values = c(0, 2, 0, 2, 1, 0),
         graph = graph_of(3, c(0, 2, TO), c(1, 2, TO)))
  )
  for (case in cases) {
    values <- statistics(case$graph)
    expect_equal(unname(values), case$values, label = case$label)
    expect_named(values, c("undirected", "directed", "bidirected", "adjacencies",
                           "no_bidirected", "no_directed_no_bidirected"))
  }
  expect_error(statistics(graph_of(2, c(0, 1, 7))), class = "mvrcg_data_error")
  expect_error(statistics(matrix(0, 2, 3)), class = "mvrcg_argument_error")
})

test_that("statistics of a run are the sampler's statistics table", {
  record <- run_sampler("--seed", "8", "--chains", "2", "--statistics", "--layout", "stream",
                        "6", "12", "30")
  values <- statistics(read_run(record))
  expect_equal(dim(values), c(30L, 2L, 6L))
  for (k in 1:2) {
    table <- utils::read.csv(Sys.glob(file.path(dirname(record),
                                                sprintf("*%sstatistics.csv",
                                                        if (k == 1) "it12." else "chain1."))))
    expect_equal(unname(values[, k, ]), unname(as.matrix(table[, dimnames(values)[[3]]])))
  }
})

test_that("as_draws gives the statistics only, with the summary's means", {
  record <- run_sampler("--seed", "42", "--chains", "2", "7", "30", "400")
  run <- read_run(record)
  draws <- as_draws(run)
  expect_true(posterior::is_draws(draws))
  expect_equal(posterior::variables(draws), dimnames(statistics(run))[[3]])
  expect_equal(posterior::nchains(draws), 2)
  expect_equal(posterior::niterations(draws), 400)
  expect_equal(posterior::variables(posterior::as_draws_df(run)), posterior::variables(draws))

  table <- tempfile(fileext = ".csv")
  system2(binary("mvrcg-summary"), c("--csv", table, "--record", record), stdout = FALSE)
  summary <- utils::read.csv(table)
  means <- as.numeric(posterior::summarise_draws(draws, "mean")$mean)
  expect_equal(signif(means, 4), signif(summary$mean, 4))
})

test_that("posterior's generics work on runs without posterior:: or library(posterior)", {
  run <- mvrcg_sample(6, 20, 50, seed = 9, chains = 3)
  values <- statistics(run)
  formats <- list(as_draws = "draws_array", as_draws_array = "draws_array",
                  as_draws_df = "draws_df", as_draws_matrix = "draws_matrix",
                  as_draws_list = "draws_list")
  for (name in names(formats)) {
    expect_true(name %in% getNamespaceExports("mvrcg"), label = name)
    draws <- getExportedValue("mvrcg", name)(run)
    expect_s3_class(draws, formats[[name]])
    expect_equal(posterior::variables(draws), dimnames(values)[[3]], label = name)
    expect_equal(posterior::nchains(draws), 3, label = name)
    expect_equal(posterior::niterations(draws), 50, label = name)
    expect_equal(unname(posterior::extract_variable_matrix(draws, "directed")),
                 unname(values[, , "directed"]), label = name)
  }
  # As a user's script has it: the package attached, posterior not.
  script <- tempfile(fileext = ".R")
  writeLines(c(
    "library(mvrcg)",
    "run <- mvrcg_sample(5, 10, 40, seed = 1, chains = 2)",
    "stopifnot(!'package:posterior' %in% search())",
    "cat(class(as_draws_df(run))[1], class(as_draws_array(run))[1], '')",
    "cat(nrow(summarise_draws(as_draws(run), 'mean')), '\\n')"
  ), script)
  output <- system2(file.path(R.home("bin"), "Rscript"), shQuote(script), stdout = TRUE,
                    stderr = TRUE)
  expect_identical(trimws(output[length(output)]), "draws_df draws_array 6")
})
