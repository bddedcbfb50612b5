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

  run <- mvrcg_sample(8, 50, 3, seed = 1)
  last <- run$graphs[, , 3, 1]
  types <- table(factor(igraph::E(to_igraph(last))$type,
                        c("directed", "undirected", "bidirected")))
  expect_equal(as.vector(types), c(sum(last == TO), sum(last == UNDIRECTED) / 2,
                                   sum(last == BIDIRECTED) / 2))
  expect_error(to_igraph(graph_of(2, c(0, 1, 4))), class = "mvrcg_data_error")
  expect_error(to_igraph(array(0, c(2, 2, 2))), class = "mvrcg_argument_error")
})
