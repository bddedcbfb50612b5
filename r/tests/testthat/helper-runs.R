# The build's programs, which CTest names in MVRCG_BIN; the tests that compare with them are
# skipped without it.
binary <- function(program) {
  folder <- Sys.getenv("MVRCG_BIN")
  if (!nzchar(folder)) skip("MVRCG_BIN names no build folder (run the tests through CTest)")
  file.path(folder, program)
}

# Runs mvrcg-sampler with `arguments` into a fresh folder and gives the run record's path.
run_sampler <- function(...) {
  folder <- tempfile("mvrcg-run-")
  dir.create(folder)
  status <- system2(binary("mvrcg-sampler"), c(..., shQuote(paste0(folder, "/"))),
                    stdout = FALSE)
  expect_equal(status, 0L)
  record <- Sys.glob(file.path(folder, "*.run.json"))
  expect_length(record, 1L)
  record
}

# What a program writes to standard error for these arguments.
program_errors <- function(program, ...) {
  errors <- tempfile()
  system2(binary(program), c(...), stdout = FALSE, stderr = errors)
  paste(readLines(errors), collapse = "\n")
}

# The graph of the codes (a, b, code) on n nodes, each pair with its partner code, nodes from 0.
graph_of <- function(n, ...) {
  cells <- matrix(0L, n, n)
  for (edge in lapply(list(...), as.integer)) {
    a <- edge[1] + 1L
    b <- edge[2] + 1L
    cells[a, b] <- edge[3]
    cells[b, a] <- if (abs(edge[3]) == 1L) -edge[3] else edge[3]
  }
  cells
}

TO <- 1L
FROM <- -1L
UNDIRECTED <- 2L
BIDIRECTED <- 3L
