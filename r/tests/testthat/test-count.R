# mvrcg_count() against mvrcg-count's printed estimate.

# What mvrcg-count prints for these arguments, as its lines.
count_lines <- function(...) {
  output <- tempfile()
  status <- system2(binary("mvrcg-count"), c(...), stdout = output, stderr = FALSE)
  expect_equal(status, 0L)
  readLines(output)
}

# The text after "name: " in the program's lines.
printed <- function(lines, name) {
  line <- grep(paste0("^", name, ": "), lines, value = TRUE)
  expect_length(line, 1L)
  sub(paste0("^", name, ": "), "", line)
}

test_that("counts and shares are the program's estimates with their intervals", {
  cases <- list(
    list(label = "count", arguments = character(), call = list()),
    list(label = "count within bounds", arguments = c("--max-edges", "4", "--max-bidirected", "1"),
         call = list(max_edges = 4, max_bidirected = 1)),
    list(label = "share no_bidirected", arguments = c("--share", "no_bidirected"),
         call = list(share = "no_bidirected")),
    list(label = "share undirected_only, generator rand",
         arguments = c("--share", "undirected_only", "--generator", "rand"),
         call = list(share = "undirected_only", generator = "rand"))
  )
  chain_graphs <- printed(count_lines("--rel-error", "0.5", "--threads", "1", "4"),
                          "MVR chain graphs")
  for (case in cases) {
    lines <- count_lines("--seed", "5", "--threads", "2", "--rel-error", "0.1", case$arguments, "4")
    result <- do.call(mvrcg_count, c(list(4, seed = 5, threads = 2, rel_error = 0.1), case$call))
    expect_s3_class(result, "mvrcg_count")
    expect_identical(sprintf("%.6g", result$estimate), printed(lines, "estimate"),
                     label = case$label)
    expect_identical(sprintf("%.3g", result$standard_error),
                     sub(" .*", "", printed(lines, "standard error")), label = case$label)
    expect_identical(sprintf("%.6g to %.6g", result$interval[1], result$interval[2]),
                     printed(lines, "95 % interval"), label = case$label)
    expect_lt(result$interval[1], result$estimate)
    expect_gt(result$interval[2], result$estimate)
    expect_equal(result$transitions, as.numeric(printed(lines, "transitions")))
    expect_equal(nrow(result$levels), as.numeric(printed(lines, "levels")), label = case$label)
    # The table's rows: ratio, se, ess, transitions, set -> subset.
    rows <- lines[seq(grep("^  ratio", lines) + 1L, length.out = nrow(result$levels))]
    expect_identical(sprintf("%.6g", result$levels$ratio),
                     vapply(strsplit(trimws(rows), " +"), `[`, "", 1L), label = case$label)
    expect_equal(result$levels$transitions,
                 as.numeric(vapply(strsplit(trimws(rows), " +"), `[`, "", 4L)))
    if (is.null(case$call$share)) {
      expect_null(result$share)
      base <- sub("^$", "all", result$levels$subset[nrow(result$levels)])
      expect_identical(sprintf("%s: %.0f graphs", base, result$base_size),
                       printed(lines, "exact base"), label = case$label)
    } else {
      expect_identical(result$share, case$call$share)
      expect_null(result$base_size)
      expect_gt(result$estimate, 0)
      expect_lt(result$estimate, 1)
    }
    # The number of all MVR chain graphs on n nodes, which the program prints without bounds.
    if (is.null(case$call$share)) {
      expect_identical(result$chain_graphs, chain_graphs, label = case$label)
    } else {
      expect_null(result$chain_graphs)
    }
  }
  again <- mvrcg_count(4, seed = 5, threads = 2, rel_error = 0.1)
  expect_identical(again$estimate, mvrcg_count(4, seed = 5, threads = 2, rel_error = 0.1)$estimate)
  expect_false(identical(again$estimate,
                         mvrcg_count(4, seed = 6, threads = 2, rel_error = 0.1)$estimate))
  expect_output(print(again), "95 % interval", fixed = TRUE)
})

test_that("the count's arguments out of range are refused", {
  cases <- list(
    list(call = quote(mvrcg_count(5000)), message = "n takes an integer from 0 to 4096, not 5000"),
    list(call = quote(mvrcg_count(4, seed = -1)),
         message = "seed takes an integer from 0 to 4294967295, not -1"),
    list(call = quote(mvrcg_count(4, threads = 0)),
         message = "threads takes an integer from 1 to 1024, not 0"),
    list(call = quote(mvrcg_count(4, rel_error = 1.5)),
         message = "rel_error must be at least 0.001000 and below 1"),
    list(call = quote(mvrcg_count(4, share = "everything")),
         message = "share must be no_bidirected or undirected_only, got 'everything'"),
    list(call = quote(mvrcg_count(4, generator = "mt19937")),
         message = "generator must be philox or rand, got 'mt19937'"),
    list(call = quote(mvrcg_count(5, max_undirected = 1)),
         message = "cannot reach from the empty graph"),
    list(call = quote(mvrcg_count("4")), message = "n must be a single number")
  )
  for (case in cases) {
    condition <- tryCatch(eval(case$call), error = function(e) e)
    expect_s3_class(condition, c("mvrcg_argument_error", "mvrcg_error", "error"))
    expect_match(conditionMessage(condition), case$message, fixed = TRUE,
                 label = deparse(case$call))
    expect_identical(conditionCall(condition)[[1]], quote(mvrcg_count))
  }
})
