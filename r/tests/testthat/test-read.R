# read_run(), run_reader() and for_each_sample() over every layout, and their refusals.

test_that("every layout reads back as the graphs of the seed", {
  expected <- mvrcg_sample(6, 15, 25, seed = 11, chains = 2)
  for (layout in c("files", "stream", "stream.gz")) {
    record <- run_sampler("--seed", "11", "--chains", "2", "--layout", layout, "6", "15", "25")
    run <- read_run(record)
    expect_s3_class(run, "mvrcg_run")
    expect_identical(run$graphs, expected$graphs, label = layout)
    expect_identical(run$layout, layout)
    expect_equal(run$chain_ids, c(0, 1))
    expect_equal(run$chain_seeds, expected$chain_seeds)
    expect_equal(run$proposed, expected$proposed)
    expect_equal(run$seed, 11)
  }
})

test_that("the reader and the callback give the samples one at a time, chain after chain", {
  record <- run_sampler("--seed", "5", "--chains", "3", "--layout", "stream.gz", "5", "10", "12")
  run <- read_run(record)
  reader <- run_reader(record)
  expect_equal(reader$facts$chain_ids, c(0, 1, 2))
  seen <- 0
  while (!is.null(sample <- next_sample(reader))) {
    seen <- seen + 1
    k <- (seen - 1) %/% 12 + 1
    expect_equal(sample$chain, k - 1)
    expect_equal(sample$sample, (seen - 1) %% 12)
    expect_identical(sample$graph, run$graphs[, , sample$sample + 1, k])
  }
  expect_equal(seen, 36)
  expect_null(next_sample(reader))

  directed <- 0
  count <- for_each_sample(record, function(graph, chain, sample) {
    directed <<- directed + sum(graph == TO)
  })
  expect_equal(count, 36)
  expect_equal(directed, sum(run$graphs == TO))
})

test_that("the files are found beside the record from any folder", {
  record <- run_sampler("--seed", "2", "4", "10", "5")
  moved <- tempfile("moved-")
  dir.create(moved)
  expected <- read_run(record)$graphs
  # The run named its folder by an absolute path, which no longer holds it.
  file.copy(Sys.glob(file.path(dirname(record), "*")), moved)
  unlink(dirname(record), recursive = TRUE)
  old <- setwd(tempdir())
  on.exit(setwd(old))
  expect_identical(read_run(file.path(moved, basename(record)))$graphs, expected)
})

test_that("a damaged or missing sample or record is refused with mvrcg-summary's message", {
  record <- run_sampler("--seed", "3", "4", "10", "6")
  folder <- dirname(record)
  damaged <- file.path(folder, "essCG.n4.it10.sample2.eNet")
  writeLines(c("V0,V1,V2,V3", "0,7,0,0", "0,0,0,0", "0,0,0,0", "0,0,0,0"), damaged)
  condition <- tryCatch(read_run(record), error = function(e) e)
  expect_s3_class(condition, c("mvrcg_data_error", "mvrcg_error"))
  expect_match(conditionMessage(condition), paste0(damaged, ":2:"), fixed = TRUE)
  expect_match(program_errors("mvrcg-summary", "--record", record),
               conditionMessage(condition), fixed = TRUE)

  file.remove(damaged)
  condition <- tryCatch(read_run(record), error = function(e) e)
  expect_s3_class(condition, c("mvrcg_file_error", "mvrcg_error"))
  expect_match(conditionMessage(condition), paste("cannot read", damaged), fixed = TRUE)
  expect_match(program_errors("mvrcg-summary", "--record", record),
               conditionMessage(condition), fixed = TRUE)

  # The reader reads the samples before the missing one, then refuses it.
  reader <- run_reader(record)
  expect_false(is.null(next_sample(reader)))
  expect_false(is.null(next_sample(reader)))
  expect_error(next_sample(reader), class = "mvrcg_file_error")

  bad <- tempfile(fileext = ".run.json")
  writeLines("{\"recordFormat\": 1", bad)
  condition <- tryCatch(read_run(bad), error = function(e) e)
  expect_s3_class(condition, c("mvrcg_data_error", "mvrcg_error"))
  expect_match(conditionMessage(condition), paste("cannot use the run record", bad), fixed = TRUE)
  expect_match(program_errors("mvrcg-summary", "--record", bad), conditionMessage(condition),
               fixed = TRUE)
  # Larger than any record: refused before it is read, a device without end among them.
  for (big in c("/dev/zero", bad)) {
    if (big == bad) writeBin(raw(64 * 1024 * 1024 + 1), bad)
    condition <- tryCatch(read_run(big), error = function(e) e)
    expect_s3_class(condition, c("mvrcg_data_error", "mvrcg_error"))
    expect_match(conditionMessage(condition),
                 "it is larger than 64 MiB, more than any run record can be", fixed = TRUE)
  }
  expect_error(read_run(c("a", "b")), class = "mvrcg_argument_error")
  expect_error(next_sample(list()), class = "mvrcg_argument_error")
  expect_error(for_each_sample(record, "f"), class = "mvrcg_argument_error")
})
