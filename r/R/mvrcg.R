# The R side of the package: argument checks, the conditions of refusals, the run objects and
# their conversions. Everything that samples, reads or tests graphs is in src/mvrcg.cpp, over
# the same library as the programs, so a seed gives the same graphs here as there.

# Raises a condition of class "mvrcg_<kind>_error" and "mvrcg_error" with the library's message.
mvrcg_abort <- function(kind, message, call = NULL) {
  stop(structure(
    class = c(paste0("mvrcg_", kind, "_error"), "mvrcg_error", "error", "condition"),
    list(message = message, call = call)
  ))
}

# The result of a call of the compiled code, or its refusal raised in the caller's name.
core_result <- function(result, call) {
  if (inherits(result, "mvrcg_failure")) mvrcg_abort(result$kind, result$message, call)
  result
}

single_number <- function(value, name, call) {
  if (!is.numeric(value) || length(value) != 1L || is.na(value)) {
    mvrcg_abort("argument", sprintf("%s must be a single number", name), call)
  }
  as.double(value)
}

single_path <- function(value, name, call) {
  if (!is.character(value) || length(value) != 1L || is.na(value)) {
    mvrcg_abort("argument", sprintf("%s must be a single path", name), call)
  }
  path.expand(value)
}

# The edge codes of `x` as an integer array of n x n graphs (`single`: exactly one graph).
graph_codes <- function(x, call, single = TRUE) {
  dims <- dim(x)
  square <- length(dims) >= 2L && dims[1L] == dims[2L]
  if (!is.numeric(x) || !square || (single && length(dims) != 2L)) {
    mvrcg_abort("argument", if (single) {
      "a graph must be an n x n matrix of edge codes"
    } else {
      "graphs must be an n x n x ... array of edge codes"
    }, call)
  }
  if (anyNA(x) || any(x != trunc(x))) {
    mvrcg_abort("argument", "edge codes must be whole numbers, not NA", call)
  }
  if (any(abs(x) > .Machine$integer.max)) {
    mvrcg_abort("argument", "edge codes must be 0, 1, -1, 2 or 3", call)
  }
  storage.mode(x) <- "integer"
  x
}

statistic_names <- function() .core_statistic_names()

new_run <- function(run) structure(run, class = "mvrcg_run")


mvrcg_sample <- function(n, its, samples, seed = NULL, chains = 1, first_chain_id = 0) {
  call <- sys.call()
  numbers <- list(n = n, its = its, samples = samples, chains = chains,
                  first_chain_id = first_chain_id)
  for (name in names(numbers)) numbers[[name]] <- single_number(numbers[[name]], name, call)
  if (!is.null(seed)) seed <- single_number(seed, "seed", call)
  new_run(core_result(
    .core_sample(numbers$n, numbers$its, numbers$samples, seed, numbers$chains,
                 numbers$first_chain_id),
    call
  ))
}

read_run <- function(record) {
  call <- sys.call()
  path <- single_path(record, "record", call)
  run <- core_result(.core_read_run(path), call)
  run$record <- path
  new_run(run)
}

run_reader <- function(record) {
  call <- sys.call()
  path <- single_path(record, "record", call)
  opened <- core_result(.core_open_reader(path), call)
  structure(list(reader = opened$reader, facts = opened$facts, record = path),
            class = "mvrcg_reader")
}

next_sample <- function(reader) {
  call <- sys.call()
  if (!inherits(reader, "mvrcg_reader")) {
    mvrcg_abort("argument", "reader must be a reader of run_reader()", call)
  }
  core_result(.core_next_sample(reader$reader), call)
}

for_each_sample <- function(record, f) {
  call <- sys.call()
  if (!is.function(f)) mvrcg_abort("argument", "f must be a function", call)
  reader <- run_reader(record)
  count <- 0
  while (!is.null(sample <- next_sample(reader))) {
    f(sample$graph, sample$chain, sample$sample)
    count <- count + 1
  }
  invisible(count)
}

statistics <- function(x) UseMethod("statistics")

statistics.mvrcg_run <- function(x) {
  dims <- dim(x$graphs)
  values <- statistics.default(x$graphs)
  array(values, dim = c(dims[3L], dims[4L], length(statistic_names())),
        dimnames = list(NULL, NULL, statistic_names()))
}

statistics.default <- function(x) {
  call <- sys.call()
  codes <- graph_codes(x, call, single = FALSE)
  dims <- dim(codes)
  values <- core_result(.core_statistics(codes), call)
  if (length(dims) == 2L) return(stats::setNames(as.vector(values), statistic_names()))
  # One row of statistics per graph, in the graphs' own order, then the statistic last.
  array(t(values), dim = c(dims[-(1:2)], length(statistic_names())),
        dimnames = c(rep(list(NULL), length(dims) - 2L), list(statistic_names())))
}

as_draws.mvrcg_run <- function(x, ...) posterior::as_draws_array(statistics(x))

as_draws_array.mvrcg_run <- function(x, ...) posterior::as_draws_array(statistics(x))

as_draws_df.mvrcg_run <- function(x, ...) posterior::as_draws_df(statistics(x))

is_essential_graph <- function(graph) {
  call <- sys.call()
  core_result(.core_is_essential_graph(graph_codes(graph, call)), call)
}

essential_graph_of <- function(graph) {
  call <- sys.call()
  core_result(.core_essential_graph_of(graph_codes(graph, call)), call)
}

to_igraph <- function(graph) {
  call <- sys.call()
  if (!requireNamespace("igraph", quietly = TRUE)) {
    mvrcg_abort("system", "to_igraph() needs the package igraph (Debian's r-cran-igraph)", call)
  }
  codes <- core_result(.core_checked_graph(graph_codes(graph, call)), call)
  n <- nrow(codes)
  pairs <- which(upper.tri(codes) & codes != 0L, arr.ind = TRUE)
  pairs <- pairs[order(pairs[, 1L], pairs[, 2L]), , drop = FALSE]
  code <- codes[pairs]
  # Directed edges run from tail to head; the others from the lower node to the higher.
  backwards <- code == -1L
  from <- ifelse(backwards, pairs[, 2L], pairs[, 1L])
  to <- ifelse(backwards, pairs[, 1L], pairs[, 2L])
  type <- c("directed", "undirected", "bidirected")[match(abs(code), c(1L, 2L, 3L))]
  g <- igraph::make_empty_graph(n, directed = TRUE)
  g <- igraph::set_vertex_attr(g, "name", value = paste0("V", seq_len(n) - 1L))
  igraph::add_edges(g, as.vector(rbind(from, to)), type = type,
                    arrow.mode = unname(c(directed = 2, undirected = 0, bidirected = 3)[type]))
}

print.mvrcg_run <- function(x, ...) {
  dims <- dim(x$graphs)
  cat(sprintf("mvrcg run: %d chain%s x %d samples of graphs on %d nodes, seed %.0f\n",
              dims[4L], if (dims[4L] == 1L) "" else "s", dims[3L], dims[1L], x$seed))
  cat(sprintf("acceptance %.4f over %.0f transitions\n",
              sum(x$accepted) / sum(x$proposed), sum(x$proposed)))
  invisible(x)
}
