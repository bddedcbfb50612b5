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


single_text <- function(value, name, call) {
  if (!is.character(value) || length(value) != 1L || is.na(value)) {
    mvrcg_abort("argument", sprintf("%s must be a single string", name), call)
  }
  value
}

# The bounds max_edges ... max_bidirected as the compiled code takes them: NA where absent.
bound_values <- function(bounds, call) {
  vapply(names(bounds), function(name) {
    if (is.null(bounds[[name]])) NA_real_ else single_number(bounds[[name]], name, call)
  }, numeric(1L))
}

mvrcg_sample <- function(n, its, samples, seed = NULL, chains = 1, first_chain_id = 0,
                         generator = "philox", target_ess = NULL, kernel = "local",
                         max_edges = NULL, max_degree = NULL, max_directed = NULL,
                         max_undirected = NULL, max_bidirected = NULL) {
  call <- sys.call()
  numbers <- list(n = n, its = its, samples = samples, chains = chains,
                  first_chain_id = first_chain_id)
  for (name in names(numbers)) numbers[[name]] <- single_number(numbers[[name]], name, call)
  if (!is.null(seed)) seed <- single_number(seed, "seed", call)
  if (!is.null(target_ess)) target_ess <- single_number(target_ess, "target_ess", call)
  bounds <- bound_values(list(max_edges = max_edges, max_degree = max_degree,
                              max_directed = max_directed, max_undirected = max_undirected,
                              max_bidirected = max_bidirected), call)
  new_run(core_result(
    .core_sample(numbers$n, numbers$its, numbers$samples, seed, numbers$chains,
                 numbers$first_chain_id, single_text(generator, "generator", call), target_ess,
                 single_text(kernel, "kernel", call), bounds),
    call
  ))
}

mvrcg_count <- function(n, seed = 1, threads = 1, rel_error = 0.01, share = NULL,
                        generator = "philox", max_edges = NULL, max_degree = NULL,
                        max_directed = NULL, max_undirected = NULL, max_bidirected = NULL) {
  call <- sys.call()
  numbers <- list(n = n, seed = seed, threads = threads, rel_error = rel_error)
  for (name in names(numbers)) numbers[[name]] <- single_number(numbers[[name]], name, call)
  if (!is.null(share)) share <- single_text(share, "share", call)
  bounds <- bound_values(list(max_edges = max_edges, max_degree = max_degree,
                              max_directed = max_directed, max_undirected = max_undirected,
                              max_bidirected = max_bidirected), call)
  result <- core_result(
    .core_count(numbers$n, numbers$seed, numbers$threads, numbers$rel_error, share,
                single_text(generator, "generator", call), bounds),
    call
  )
  result$levels <- as.data.frame(result$levels, stringsAsFactors = FALSE)
  structure(result, class = "mvrcg_count")
}

print.mvrcg_count <- function(x, ...) {
  what <- if (is.null(x$share)) "count of essential graphs" else paste("share", x$share)
  cat(sprintf("mvrcg %s on %d nodes%s\n", what, x$n,
              if (nzchar(x$bounds)) paste(",", x$bounds) else ""))
  cat(sprintf("estimate %.6g, standard error %.3g, 95 %% interval %.6g to %.6g\n", x$estimate,
              x$standard_error, x$interval[1L], x$interval[2L]))
  cat(sprintf("%d level%s, %.0f transitions\n", nrow(x$levels),
              if (nrow(x$levels) == 1L) "" else "s", x$transitions))
  invisible(x)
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

as_draws_matrix.mvrcg_run <- function(x, ...) posterior::as_draws_matrix(statistics(x))

as_draws_list.mvrcg_run <- function(x, ...) posterior::as_draws_list(statistics(x))

is_essential_graph <- function(graph) {
  call <- sys.call()
  core_result(.core_is_essential_graph(graph_codes(graph, call)), call)
}

essential_graph_of <- function(graph) {
  call <- sys.call()
  core_result(.core_essential_graph_of(graph_codes(graph, call)), call)
}

# The drawing of each kind of edge, as the report page draws it: colour, line type (igraph's
# lty: 1 solid, 2 dashed) and arrowheads (igraph's arrow.mode: 0 none, 2 at the head, 3 both).
EDGE_STYLES <- data.frame(
  row.names = c("directed", "undirected", "bidirected"),
  color = c("#0072B2", "#555555", "#D55E00"),
  lty = c(1, 1, 2),
  arrow.mode = c(2, 0, 3)
)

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
  style <- EDGE_STYLES[type, , drop = FALSE]
  g <- igraph::make_empty_graph(n, directed = TRUE)
  g <- igraph::set_vertex_attr(g, "name", value = sprintf("V%d", seq_len(n) - 1L))
  igraph::add_edges(g, as.vector(rbind(from, to)), type = type, arrow.mode = style$arrow.mode,
                    color = style$color, lty = style$lty)
}

# ggm's adjacency matrix: cell [a, b] 1 for an arrow a -> b (0 at [b, a]), 10 and 100 at both
# cells of a line and of an arc (bidirected), as mvrcg-convert --format ggm writes it.
to_ggm <- function(graph) {
  call <- sys.call()
  amat <- core_result(.core_ggm_codes(graph_codes(graph, call)), call)
  dimnames(amat) <- rep(list(sprintf("V%d", seq_len(nrow(amat)) - 1L)), 2L)
  amat
}

from_ggm <- function(amat) {
  call <- sys.call()
  dims <- dim(amat)
  if (!is.numeric(amat) || length(dims) != 2L || dims[1L] != dims[2L]) {
    mvrcg_abort("argument", "an adjacency matrix must be an n x n matrix of ggm's codes", call)
  }
  if (anyNA(amat)) mvrcg_abort("argument", "ggm's codes must not be NA", call)
  n <- dims[1L]
  cells <- matrix(as.vector(amat), n, n)
  partner <- t(cells)
  codes <- matrix(0L, n, n)
  codes[cells == 1 & partner == 0] <- 1L
  codes[cells == 0 & partner == 1] <- -1L
  codes[cells == 10 & partner == 10] <- 2L
  codes[cells == 100 & partner == 100] <- 3L
  loop <- row(cells) == col(cells) & cells != 0
  wrong <- which(codes == 0L & (cells != 0 | partner != 0) | loop, arr.ind = TRUE)
  if (nrow(wrong) > 0L) {
    a <- wrong[1L, 1L]
    b <- wrong[1L, 2L]
    mvrcg_abort("data", sprintf(paste(
      "cell [%d, %d] is %s and cell [%d, %d] is %s: a pair of nodes holds one edge or none",
      "(1 an arrow from the row to the column, 10 a line or 100 an arc both ways), a node none"),
      a, b, format(cells[a, b]), b, a, format(cells[b, a])), call)
  }
  core_result(.core_checked_graph(codes), call)
}

class_members <- function(graph) {
  call <- sys.call()
  core_result(.core_class_members(graph_codes(graph, call)), call)
}

print.mvrcg_run <- function(x, ...) {
  dims <- dim(x$graphs)
  cat(sprintf("mvrcg run: %d chain%s x %d samples of graphs on %d nodes, seed %.0f\n",
              dims[4L], if (dims[4L] == 1L) "" else "s", dims[3L], dims[1L], x$seed))
  cat(sprintf("acceptance %.4f over %.0f transitions\n",
              sum(x$accepted) / sum(x$proposed), sum(x$proposed)))
  if (!is.null(x$target)) {
    cat(with(x$target, sprintf(
      "target ESS %.0f %s after %.0f samples per chain: warm-up %.0f, thin %.0f (%.0f kept)\n",
      target_ess, if (reached) "reached" else "not reached", samples, warmup, thin, kept)))
  }
  invisible(x)
}
