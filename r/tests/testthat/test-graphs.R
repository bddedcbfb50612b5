# The validity test, the essential graph and the igraph form.

test_that("is_essential_graph decides as the chain's validity test", {
  cases <- list(
    list(label = "no nodes", graph = graph_of(0), essential = TRUE),
    list(label = "empty", graph = graph_of(3), essential = TRUE),
    list(label = "a - b", graph = graph_of(2, c(0, 1, UNDIRECTED)), essential = TRUE),
    list(label = "a -> b alone is equivalent to a - b", graph = graph_of(2, c(0, 1, TO)),
         essential = FALSE),
    list(label = "collider a -> c <- b", graph = graph_of(3, c(0, 2, TO), c(1, 2, TO)),
         essential = TRUE),
    list(label = "chain a -> b -> c", graph = graph_of(3, c(0, 1, TO), c(1, 2, TO)),
         essential = FALSE)
  )
  for (case in cases) {
    expect_identical(is_essential_graph(case$graph), case$essential, label = case$label)
  }
  for (code in c(TO, FROM, BIDIRECTED, UNDIRECTED)) {
    expect_identical(essential_graph_of(graph_of(2, c(0, 1, code))),
                     graph_of(2, c(0, 1, UNDIRECTED)))
  }
  cycle <- graph_of(3, c(0, 1, TO), c(1, 2, TO), c(2, 0, TO))
  condition <- tryCatch(essential_graph_of(cycle), error = function(e) e)
  expect_s3_class(condition, "mvrcg_data_error")
  expect_match(conditionMessage(condition), "it has a semi-directed cycle", fixed = TRUE)
})

test_that("to_igraph keeps every edge with its type and direction", {
  skip_if_not_installed("igraph")
  g <- to_igraph(graph_of(5, c(0, 1, TO), c(1, 2, UNDIRECTED), c(2, 3, BIDIRECTED),
                          c(4, 3, TO)))
  expect_equal(igraph::V(g)$name, c("V0", "V1", "V2", "V3", "V4"))
  edges <- igraph::as_data_frame(g, what = "edges")
  expect_equal(edges$from, c("V0", "V1", "V2", "V4"))
  expect_equal(edges$to, c("V1", "V2", "V3", "V3"))
  expect_equal(edges$type, c("directed", "undirected", "bidirected", "directed"))
  expect_equal(edges$arrow.mode, c(2, 0, 3, 2))
  # Each kind drawn in its own style: a bidirected edge dashed and in its own colour.
  expect_equal(edges$lty, c(1, 1, 2, 1))
  expect_equal(length(unique(edges$color)), 3L)
  expect_equal(edges$color[1], edges$color[4])
  picture <- tempfile(fileext = ".png")
  grDevices::png(picture)
  plot(g)
  grDevices::dev.off()
  expect_gt(file.size(picture), 0)

  run <- mvrcg_sample(8, 50, 3, seed = 1)
  last <- run$graphs[, , 3, 1]
  types <- table(factor(igraph::E(to_igraph(last))$type,
                        c("directed", "undirected", "bidirected")))
  expect_equal(as.vector(types), c(sum(last == TO), sum(last == UNDIRECTED) / 2,
                                   sum(last == BIDIRECTED) / 2))
  expect_error(to_igraph(graph_of(2, c(0, 1, 4))), class = "mvrcg_data_error")
  expect_error(to_igraph(array(0, c(2, 2, 2))), class = "mvrcg_argument_error")
})

test_that("to_ggm gives ggm's adjacency codes and from_ggm reads them back", {
  graph <- graph_of(4, c(0, 1, TO), c(2, 1, TO), c(1, 3, BIDIRECTED), c(2, 3, UNDIRECTED))
  amat <- to_ggm(graph)
  expected <- matrix(0L, 4, 4, dimnames = rep(list(c("V0", "V1", "V2", "V3")), 2))
  expected["V0", "V1"] <- 1L
  expected["V2", "V1"] <- 1L
  expected["V1", "V3"] <- expected["V3", "V1"] <- 100L
  expected["V2", "V3"] <- expected["V3", "V2"] <- 10L
  expect_identical(amat, expected)
  expect_identical(from_ggm(amat), graph)
  run <- mvrcg_sample(7, 30, 20, seed = 2, chains = 2)
  for (k in 1:2) {
    for (i in c(5, 20)) {
      expect_identical(from_ggm(to_ggm(run$graphs[, , i, k])), run$graphs[, , i, k])
    }
  }
  expect_identical(to_ggm(graph_of(0)), matrix(0L, 0, 0, dimnames = list(character(), character())))

  skip_if_not_installed("ggm")
  # ggm's own mixed graph of a -> b, b <-> c, c - d reads as that graph.
  mixed <- ggm::makeMG(dg = ggm::DAG(b ~ a), ug = ggm::UG(~ c * d), bg = ggm::UG(~ b * c))
  mixed <- mixed[c("a", "b", "c", "d"), c("a", "b", "c", "d")]
  expect_identical(from_ggm(mixed),
                   graph_of(4, c(0, 1, TO), c(1, 2, BIDIRECTED), c(2, 3, UNDIRECTED)))
})

test_that("from_ggm refuses what is no graph of single edges", {
  cases <- list(
    list(label = "an arrow and a line", cells = c(0, 11, 10, 0), class = "mvrcg_data_error",
         message = "cell [2, 1] is 11 and cell [1, 2] is 10"),
    list(label = "arrows both ways", cells = c(0, 1, 1, 0), class = "mvrcg_data_error",
         message = "cell [2, 1] is 1 and cell [1, 2] is 1"),
    list(label = "a line one way", cells = c(0, 10, 0, 0), class = "mvrcg_data_error",
         message = "cell [2, 1] is 10 and cell [1, 2] is 0"),
    list(label = "an arc and a line", cells = c(0, 100, 10, 0), class = "mvrcg_data_error",
         message = "cell [2, 1] is 100 and cell [1, 2] is 10"),
    list(label = "a loop", cells = c(1, 0, 0, 0), class = "mvrcg_data_error",
         message = "cell [1, 1] is 1"),
    list(label = "NA", cells = c(0, NA, 0, 0), class = "mvrcg_argument_error",
         message = "must not be NA")
  )
  for (case in cases) {
    condition <- tryCatch(from_ggm(matrix(case$cells, 2, 2)), error = function(e) e)
    expect_s3_class(condition, c(case$class, "mvrcg_error"))
    expect_match(conditionMessage(condition), case$message, fixed = TRUE, label = case$label)
  }
  expect_error(from_ggm(matrix(0, 2, 3)), class = "mvrcg_argument_error")
  expect_error(from_ggm("a"), class = "mvrcg_argument_error")
  expect_error(to_ggm(graph_of(2, c(0, 1, 4))), class = "mvrcg_data_error")
})

# An MVR chain graph on n nodes with the adjacencies `pairs` (rows a, b from 0), each drawn as
# a -> b, b -> a or a <-> b, drawn again while it has a semi-directed cycle; with its essential
# graph.
random_chain_graph <- function(n, pairs) {
  repeat {
    codes <- sample(c(TO, FROM, BIDIRECTED), nrow(pairs), replace = TRUE)
    edges <- lapply(seq_len(nrow(pairs)), function(k) c(pairs[k, ], codes[k]))
    graph <- do.call(graph_of, c(list(n), edges))
    essential <- tryCatch(essential_graph_of(graph), mvrcg_data_error = function(e) NULL)
    if (!is.null(essential)) return(list(graph = graph, essential = essential))
  }
}

test_that("ggm's MarkEqRcg: chain graphs equivalent exactly where their essential graphs agree", {
  skip_if_not_installed("ggm")
  equivalent <- function(g, h) isTRUE(ggm::MarkEqRcg(to_ggm(g), to_ggm(h)))
  cases <- list(
    list(label = "a -> b -> c and a <- b <- c: both a - b - c", equal = TRUE,
         g = graph_of(3, c(0, 1, TO), c(1, 2, TO)), h = graph_of(3, c(1, 0, TO), c(2, 1, TO))),
    list(label = "a -> c <- b and a <-> c <-> b: the same collider", equal = TRUE,
         g = graph_of(3, c(0, 2, TO), c(1, 2, TO)),
         h = graph_of(3, c(0, 2, BIDIRECTED), c(1, 2, BIDIRECTED))),
    list(label = "a -> c <- b and a -> c -> b: a collider and none", equal = FALSE,
         g = graph_of(3, c(0, 2, TO), c(1, 2, TO)), h = graph_of(3, c(0, 2, TO), c(2, 1, TO))),
    list(label = "a <-> b <-> c and a <- b -> c: a collider and none", equal = FALSE,
         g = graph_of(3, c(0, 1, BIDIRECTED), c(1, 2, BIDIRECTED)),
         h = graph_of(3, c(1, 0, TO), c(1, 2, TO))),
    list(label = "a -> b and a -> b, b - c: other adjacencies", equal = FALSE,
         g = graph_of(3, c(0, 1, TO)), h = graph_of(3, c(0, 1, TO), c(1, 2, TO)))
  )
  for (case in cases) {
    same <- identical(essential_graph_of(case$g), essential_graph_of(case$h))
    expect_identical(same, case$equal, label = case$label)
    expect_identical(equivalent(case$g, case$h), case$equal, label = case$label)
  }
  # Chain graphs drawn on the same adjacencies: equivalent for ggm exactly where their
  # essential graphs are equal, and both outcomes seen.
  set.seed(29)
  outcomes <- c(equal = 0, different = 0)
  for (skeleton in 1:12) {
    n <- sample(4:6, 1)
    all_pairs <- which(upper.tri(matrix(0, n, n)), arr.ind = TRUE) - 1L
    edges <- sample(3:min(8, nrow(all_pairs)), 1)
    pairs <- all_pairs[sample(nrow(all_pairs), edges), , drop = FALSE]
    graphs <- replicate(6, random_chain_graph(n, pairs), simplify = FALSE)
    for (i in 1:5) {
      for (j in (i + 1):6) {
        same <- identical(graphs[[i]]$essential, graphs[[j]]$essential)
        expect_identical(equivalent(graphs[[i]]$graph, graphs[[j]]$graph), same,
                         label = sprintf("skeleton %d, graphs %d and %d", skeleton, i, j))
        outcome <- if (same) "equal" else "different"
        outcomes[outcome] <- outcomes[outcome] + 1
      }
    }
  }
  expect_gt(outcomes[["equal"]], 10)
  expect_gt(outcomes[["different"]], 10)
})

# The graph in the one-line form of mvrcg-enumerate's lists: "0->2, 1<->2".
edges_text <- function(graph) {
  marks <- c("1" = "->", "-1" = "<-", "2" = "-", "3" = "<->")
  pairs <- which(upper.tri(graph) & graph != 0L, arr.ind = TRUE)
  pairs <- pairs[order(pairs[, 1L], pairs[, 2L]), , drop = FALSE]
  if (nrow(pairs) == 0L) return("(no edges)")
  paste(sprintf("%d%s%d", pairs[, 1L] - 1L, marks[as.character(graph[pairs])], pairs[, 2L] - 1L),
        collapse = ", ")
}

test_that("class_members: the class of mvrcg-enumerate --members, each of its essential graph", {
  cases <- list(
    list(label = "a collider and a directed edge out of it",
         graph = graph_of(4, c(0, 2, TO), c(1, 2, TO), c(2, 3, TO))),
    list(label = "the undirected triangle",
         graph = graph_of(3, c(0, 1, UNDIRECTED), c(0, 2, UNDIRECTED), c(1, 2, UNDIRECTED))),
    list(label = "an undirected path beside a collider on 9 nodes",
         graph = graph_of(9, c(0, 2, TO), c(1, 2, TO), c(5, 6, UNDIRECTED), c(6, 8, UNDIRECTED))),
    list(label = "no edge", graph = graph_of(3))
  )
  for (case in cases) {
    members <- class_members(case$graph)
    count <- dim(members)[3]
    expect_equal(dim(members)[1:2], dim(case$graph), label = case$label)
    file <- tempfile(fileext = ".eNet")
    utils::write.table(case$graph, file, sep = ",", quote = FALSE, row.names = FALSE,
                       col.names = sprintf("V%d", seq_len(nrow(case$graph)) - 1L))
    listed <- system2(binary("mvrcg-enumerate"), c("--members", shQuote(file)), stdout = TRUE)
    expect_identical(listed[1:2], c(paste("essential graph:", edges_text(case$graph)),
                                    paste("members:", count)), label = case$label)
    texts <- vapply(seq_len(count), function(i) edges_text(members[, , i]), "")
    expect_identical(listed[-(1:2)], texts, label = case$label)
    expect_equal(anyDuplicated(lapply(seq_len(count), function(i) members[, , i])), 0L)
    for (i in seq_len(count)) {
      expect_false(any(members[, , i] == UNDIRECTED), label = case$label)
      expect_identical(essential_graph_of(members[, , i]), case$graph, label = case$label)
      if (requireNamespace("ggm", quietly = TRUE)) {
        expect_true(ggm::MarkEqRcg(to_ggm(members[, , 1]), to_ggm(members[, , i])),
                    label = case$label)
      }
    }
  }
  cases <- list(
    list(label = "a reversible edge", graph = graph_of(2, c(0, 1, TO)), class = "mvrcg_data_error",
         message = "is not the essential graph of any MVR chain graph"),
    list(label = "21 edges", graph = (1L - diag(7L)) * UNDIRECTED, class = "mvrcg_argument_error",
         message = "at most 15 edges")
  )
  for (case in cases) {
    condition <- tryCatch(class_members(case$graph), error = function(e) e)
    expect_s3_class(condition, c(case$class, "mvrcg_error"))
    expect_match(conditionMessage(condition), case$message, fixed = TRUE, label = case$label)
  }
})
