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
  # Without a seed each call draws its own, which the run returns and which repeats it.
  unseeded <- mvrcg_sample(3, 1, 2)
  expect_true(unseeded$seed >= 0 && unseeded$seed <= 4294967295)
  expect_false(identical(mvrcg_sample(3, 1, 2)$seed, unseeded$seed))
  expect_identical(mvrcg_sample(3, 1, 2, seed = unseeded$seed)$graphs, unseeded$graphs)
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

# The number after "key": in the JSON text of a run record's part `block`.
record_value <- function(record, block, key) {
  text <- paste(readLines(record), collapse = "\n")
  part <- regmatches(text, regexpr(sprintf('"%s": \\{[^}]*\\}', block), text))
  value <- regmatches(part, regexpr(sprintf('"%s": "?[^,"\n]*', key), part))
  sub('.*: "?', "", value)
}

test_that("each option of the sampler gives the graphs of its command line", {
  cases <- list(
    list(label = "generator rand", arguments = c("--generator", "rand"),
         call = list(generator = "rand")),
    list(label = "generator philox", arguments = c("--generator", "philox"),
         call = list(generator = "philox")),
    list(label = "kernel mixed", arguments = c("--kernel", "mixed"), call = list(kernel = "mixed")),
    list(label = "kernel mixed, generator rand",
         arguments = c("--kernel", "mixed", "--generator", "rand"),
         call = list(kernel = "mixed", generator = "rand")),
    list(label = "max edges and bidirected",
         arguments = c("--max-edges", "3", "--max-bidirected", "0"),
         call = list(max_edges = 3, max_bidirected = 0)),
    list(label = "max degree", arguments = c("--max-degree", "1"), call = list(max_degree = 1)),
    list(label = "max directed and undirected",
         arguments = c("--max-directed", "2", "--max-undirected", "2"),
         call = list(max_directed = 2, max_undirected = 2))
  )
  for (case in cases) {
    record <- run_sampler("--seed", "4", "--chains", "2", case$arguments, "5", "12", "60")
    run <- do.call(mvrcg_sample, c(list(5, 12, 60, seed = 4, chains = 2), case$call))
    expect_identical(run$graphs, read_run(record)$graphs, label = case$label)
    expect_equal(run$accepted, read_run(record)$accepted, label = case$label)
    expect_identical(run$generator, read_run(record)$generator, label = case$label)
    expect_identical(run$generator,
                     if (is.null(case$call$generator)) "philox" else case$call$generator)
    expect_identical(run$kernel, if (is.null(case$call$kernel)) "local" else case$call$kernel)
    # Every sample within the bounds, and some at them.
    values <- statistics(run)
    limits <- list(max_edges = "adjacencies", max_bidirected = "bidirected",
                   max_directed = "directed", max_undirected = "undirected")
    for (bound in intersect(names(case$call), names(limits))) {
      expect_lte(max(values[, , limits[[bound]]]), case$call[[bound]], label = case$label)
      expect_equal(max(values[, , limits[[bound]]]), case$call[[bound]], label = case$label)
    }
    if (!is.null(case$call$max_degree)) {
      degrees <- apply(run$graphs != 0L, c(1L, 3L, 4L), sum)
      expect_equal(max(degrees), case$call$max_degree, label = case$label)
    }
  }
  unbounded <- mvrcg_sample(5, 12, 60, seed = 4, chains = 2)
  expect_false(identical(unbounded$graphs, mvrcg_sample(5, 12, 60, seed = 4, chains = 2,
                                                        generator = "rand")$graphs))
  expect_false(identical(unbounded$graphs, mvrcg_sample(5, 12, 60, seed = 4, chains = 2,
                                                        kernel = "mixed")$graphs))
  expect_identical(unbounded$graphs, mvrcg_sample(5, 12, 60, seed = 4, chains = 2,
                                                  generator = "philox", kernel = "local")$graphs)
})

test_that("target_ess plans the run as the sampler does, with its samples and decision", {
  record <- run_sampler("--seed", "3", "--chains", "2", "--target-ess", "300", "5", "10", "100000")
  run <- mvrcg_sample(5, 10, 100000, seed = 3, chains = 2, target_ess = 300)
  target <- run$target
  expect_true(target$reached)
  expect_equal(target$target_ess, 300)
  expect_lt(target$samples, 100000)
  expect_equal(dim(run$graphs), c(5L, 5L, target$samples, 2L))
  expect_equal(run$n_samples, target$samples)
  # The samples the sampler's planned run kept, and the decision its record holds.
  expect_identical(run$graphs, read_run(record)$graphs)
  expect_equal(target$samples, as.numeric(record_value(record, "targetEss", "checkedAt")))
  for (key in c("warmup", "thin", "kept")) {
    expect_equal(target[[key]], as.numeric(record_value(record, "targetEss", key)), label = key)
  }
  expect_identical(target$warmup_found, record_value(record, "targetEss", "warmupFound") == "true")
  expect_equal(round(target$least_ess), as.numeric(record_value(record, "targetEss", "leastEss")))
  expect_gte(target$least_ess, 300)
  expect_lte(target$largest_rhat, 1.01)
  # The kept samples are worth the target in every statistic.
  kept <- run
  kept$graphs <- run$graphs[, , seq(target$warmup + 1, target$samples, by = target$thin), ,
                            drop = FALSE]
  expect_equal(dim(kept$graphs)[3], target$kept)
  ess <- posterior::summarise_draws(as_draws(kept), "ess_bulk")$ess_bulk
  expect_gte(min(ess, na.rm = TRUE), 300)

  expect_output(print(run), fixed = TRUE, sprintf(
    "target ESS 300 reached after %.0f samples per chain: warm-up %.0f, thin %.0f (%.0f kept)",
    target$samples, target$warmup, target$thin, target$kept))
  short <- mvrcg_sample(5, 10, 50, seed = 3, target_ess = 1e6)
  expect_false(short$target$reached)
  expect_equal(dim(short$graphs)[3], 50L)
  expect_output(print(short), "target ESS 1000000 not reached after 50 samples", fixed = TRUE)
  expect_null(mvrcg_sample(5, 10, 5, seed = 3)$target)
})

test_that("the sampler's options out of range are refused with its messages", {
  cases <- list(
    list(call = quote(mvrcg_sample(5, 1, 1, generator = "mt19937")),
         message = "generator must be philox or rand, got 'mt19937'"),
    list(call = quote(mvrcg_sample(5, 1, 1, generator = 1)),
         message = "generator must be a single string"),
    list(call = quote(mvrcg_sample(5, 1, 1, kernel = "fast")),
         message = 'kernel takes "local", "mixed" or "component", not "fast"'),
    list(call = quote(mvrcg_sample(5, 1, 1, target_ess = 0)),
         message = "target_ess takes an integer from 1 to 100000000, not 0"),
    list(call = quote(mvrcg_sample(5, 1, 1, target_ess = 2.5)),
         message = "target_ess takes a whole number, not 2.5"),
    list(call = quote(mvrcg_sample(5, 1, 1, max_edges = -1)),
         message = "max_edges takes an integer from 0 to 2147483647, not -1"),
    list(call = quote(mvrcg_sample(5, 1, 1, max_degree = 1.5)),
         message = "max_degree takes a whole number, not 1.5"),
    list(call = quote(mvrcg_sample(5, 1, 1, max_bidirected = c(1, 2))),
         message = "max_bidirected must be a single number"),
    list(call = quote(mvrcg_sample(5, 1, 1, max_undirected = 1)),
         message = "cannot reach from the empty graph")
  )
  for (case in cases) {
    condition <- tryCatch(eval(case$call), error = function(e) e)
    expect_s3_class(condition, c("mvrcg_argument_error", "mvrcg_error", "error"))
    expect_match(conditionMessage(condition), case$message, fixed = TRUE,
                 label = deparse(case$call))
  }
  # The bound's refusal is the sampler's own.
  expect_match(program_errors("mvrcg-sampler", "--max-undirected", "1", "5", "1", "1",
                              paste0(tempdir(), "/")),
               conditionMessage(tryCatch(eval(cases[[9]]$call), error = function(e) e)),
               fixed = TRUE)
})
