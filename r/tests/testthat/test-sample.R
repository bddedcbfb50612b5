# The chains of mvrcg_sample() against the sampler's files, read by R's own CSV reader.

# The matrix text of a sample file, read without the package.
matrix_file <- function(path) {
  cells <- as.matrix(utils::read.csv(path, header = TRUE, check.names = FALSE))
  dimnames(cells) <- NULL
  storage.mode(cells) <- "integer"
  cells
}

test_that("mvrcg_sample gives the graphs of the sampler's files for the same seed", {
  cases <- list(
    list(label = "one chain", arguments = c("--seed", "42"), chains = 1, first = 0),
    list(label = "three chains", arguments = c("--seed", "42", "--chains", "3"), chains = 3,
         first = 0),
    list(label = "chains 5 and 6", arguments = c("--seed", "7", "--chains", "2", "--chain-id", "5"),
         chains = 2, first = 5)
  )
  for (case in cases) {
    seed <- as.numeric(case$arguments[2])
    record <- run_sampler(case$arguments, "7", "30", "40")
    run <- mvrcg_sample(7, 30, 40, seed = seed, chains = case$chains, first_chain_id = case$first)
    expect_equal(dim(run$graphs), c(7L, 7L, 40L, case$chains), label = case$label)
    folder <- dirname(record)
    for (k in seq_len(case$chains)) {
      id <- case$first + k - 1
      chain <- if (id == 0) "" else paste0(".chain", id)
      for (i in c(0, 1, 17, 39)) {
        file <- file.path(folder, sprintf("essCG.n7.it30%s.sample%d.eNet", chain, i))
        expect_identical(run$graphs[, , i + 1, k], matrix_file(file),
                         label = sprintf("%s, chain %d, sample %d", case$label, id, i))
      }
    }
    expect_identical(read_run(record)$graphs, run$graphs, label = case$label)
    expect_equal(read_run(record)$accepted, run$accepted, label = case$label)
    expect_equal(run$chain_ids, case$first + seq_len(case$chains) - 1, label = case$label)
  }
})

test_that("a seed repeats the chains and different seeds give different chains", {
  first <- mvrcg_sample(6, 20, 30, seed = 3, chains = 2)
  expect_identical(mvrcg_sample(6, 20, 30, seed = 3, chains = 2)$graphs, first$graphs)
  expect_false(identical(mvrcg_sample(6, 20, 30, seed = 4, chains = 2)$graphs, first$graphs))
  expect_equal(sum(first$proposed), 2 * 20 * 30)
  unseeded <- mvrcg_sample(3, 1, 2)
  expect_true(unseeded$seed > 1e9)  # the calendar time in seconds
})

test_that("arguments out of range are refused with the command line's messages", {
  cases <- list(
    list(call = quote(mvrcg_sample(-1, 10, 10)), class = "mvrcg_argument_error",
         message = "n_vars must not be negative, got -1"),
    list(call = quote(mvrcg_sample(5, -2, 10)), class = "mvrcg_argument_error",
         message = "its_between_samples takes an integer from 0 to 2147483647, not -2"),
    list(call = quote(mvrcg_sample(5, 10, 10, chains = 0)), class = "mvrcg_argument_error",
         message = "chains takes an integer from 1 to"),
    list(call = quote(mvrcg_sample(5, 10, 10, seed = 2^32)), class = "mvrcg_argument_error",
         message = "seed takes an integer from 0 to 4294967295, not 4294967296"),
    list(call = quote(mvrcg_sample(5, 2.5, 10)), class = "mvrcg_argument_error",
         message = "its_between_samples takes a whole number, not 2.5"),
    list(call = quote(mvrcg_sample("5", 10, 10)), class = "mvrcg_argument_error",
         message = "n must be a single number"),
    list(call = quote(mvrcg_sample(5, 10, c(1, 2))), class = "mvrcg_argument_error",
         message = "samples must be a single number"),
    list(call = quote(mvrcg_sample(100000, 1, 1e9)), class = "mvrcg_memory_error",
         message = "MiB of memory available")
  )
  for (case in cases) {
    condition <- tryCatch(eval(case$call), error = function(e) e)
    expect_s3_class(condition, c(case$class, "mvrcg_error", "error"))
    expect_match(conditionMessage(condition), case$message, fixed = TRUE,
                 label = deparse(case$call))
    expect_identical(conditionCall(condition)[[1]], quote(mvrcg_sample))
  }
})

test_that("the package's version is the library's", {
  expect_identical(as.character(utils::packageVersion("mvrcg")), mvrcg:::.core_version())
})
