"""Essential graphs of MVR chain graphs from Python: the sampler's chains, the validity test,
the essential graph, the summary's statistics and diagnostics with a run's summary table, the
readers of a run's files, the members of an essential graph's class, and graphs drawn as SVG
pictures (as on mvrcg-summary's report page) or as networkx graphs and back.

A graph is an n x n numpy array of edge codes, cell [a, b] telling the edge a-b as seen from a:
0 none, 1 a -> b, -1 b -> a, 2 a - b, 3 a <-> b (cell [b, a] holds the partner code).

Every routine releases the GIL while it works, and every graph carries its own node count, so
calls from several Python threads run at once, whatever their node counts (the chains of one
sample() call also run on threads of their own).
"""

# Only what every python3 has comes before the check of the interpreter, so that any of them
# gets to the message.
import os
import sys

from ._interpreter import BUILT_FOR, BUILT_VERSION


def _import_problem(error):
    """The ImportError to raise when this interpreter cannot import what the module needs. The
    extension is of one Python's version and numpy and networkx are that interpreter's
    packages, so another python3 (a pyenv or virtual environment one first on the PATH) is told
    which one to run."""
    here = sys.executable or "this interpreter"
    this = f"{sys.version_info.major}.{sys.version_info.minor}"
    if sys.executable and os.path.realpath(sys.executable) == os.path.realpath(BUILT_FOR):
        return ImportError(
            f"mvrcg was built for {BUILT_FOR} (Python {BUILT_VERSION}), which cannot import what "
            f"it needs: {error}; bash tools/install-dependencies.sh --python installs its "
            f"packages (numpy, networkx)")
    return ImportError(
        f"mvrcg was built for {BUILT_FOR} (Python {BUILT_VERSION}) and uses its packages "
        f"(numpy, networkx), but this is {here} (Python {this}), which cannot import them: "
        f"{error}. Run it with {BUILT_FOR}: `{BUILT_FOR} script.py`, or in Jupyter a kernel of "
        f"{BUILT_FOR}")


try:
    import numpy

    from . import _core
except ImportError as _error:
    raise _import_problem(_error) from _error

import dataclasses
import html
import numbers
import operator
import typing

from ._core import STATISTICS, __version__, essential_graph_of, is_essential_graph, statistics

__all__ = [
    "EDGE_TYPES", "STATISTICS", "Drawing", "Samples", "Summary", "__version__", "class_members",
    "count", "diagnose", "essential_graph_of", "from_networkx", "is_essential_graph", "iter_run",
    "read_run", "sample", "statistics", "summary", "to_dot", "to_ggm", "to_networkx", "to_svg",
]

# The type of the edge a-b for the code of cell [a, b] with a < b.
EDGE_TYPES = {1: "directed", -1: "directed", 2: "undirected", 3: "bidirected"}


@dataclasses.dataclass
class Samples:
    """The samples of a family of chains and what produced them.

    samples: int8 array, chains x samples x n x n, of edge codes
    accepted, proposed: the accepted and proposed transitions of each chain
    seed: the run seed; chain_ids and chain_seeds: each chain's id and its own seed (the seed
    of its rand() sequence; Philox keys each chain's stream by the run seed and its id)
    generator: the random source the chains drew from, "philox" or "rand"
    target: for a run with target_ess, its last check: target_ess, reached, samples (per chain,
    as many as `samples` holds), warmup_found, warmup, thin, kept, least_ess, largest_rhat
    started, finished: time.monotonic() when the chains started and when all had finished
    """

    samples: numpy.ndarray
    accepted: typing.List[int]
    proposed: typing.List[int]
    seed: int
    chain_ids: typing.List[int]
    chain_seeds: typing.List[int]
    its_between_samples: int = 0
    generator: str = "philox"
    target: typing.Optional[dict] = None
    started: float = 0.0
    finished: float = 0.0

    @property
    def acceptance(self) -> float:
        """The share of accepted transitions over all chains."""
        return sum(self.accepted) / sum(self.proposed) if sum(self.proposed) else float("nan")

    def summary(self, warmup=0):
        """The summary table of the samples (see summary()), with the run's seed, generator and
        acceptance in its caption."""
        return summary(self.samples, warmup, f"seed {self.seed}, {self.generator}, acceptance "
                                             f"{self.acceptance:.3f}")

    def _repr_html_(self):
        """A notebook shows a run as its summary table."""
        return self.summary()._repr_html_()


def sample(n, its_between_samples, n_samples, seed=None, chains=1, first_chain_id=0,
           generator="philox", target_ess=None, kernel="local", max_edges=None,
           max_degree=None, max_directed=None, max_undirected=None, max_bidirected=None):
    """Runs `chains` chains (ids first_chain_id and on) from the empty graph on n nodes, each on
    a thread of its own, and keeps one sample after every `its_between_samples` transitions.

    With target_ess=N the run is planned as `mvrcg-sampler --target-ess N` plans it: it stops
    at the first check where all samples after the warm-up it finds are worth N independent
    ones in every statistic (R-hat at most 1.01), or at n_samples; the result then holds the
    samples up to there, and `target` what was decided (the kept samples are
    samples[:, warmup::thin], thin being 1).

    kernel: "local" (the default), "mixed" or "component", as mvrcg-sampler --kernel.

    The graphs are exactly those that `mvrcg-sampler --seed SEED --chains CHAINS --chain-id
    FIRST_CHAIN_ID --generator GENERATOR n its_between_samples n_samples PATH` writes: by default
    from Philox, each chain its own stream; generator="rand" repeats the draws of the C
    library's rand() of earlier versions (slightly biased, see docs/random-source.md). Without
    a seed, a fresh one is drawn as the sampler draws it, which the result keeps. Raises
    MemoryError before allocating when the samples would not fit the memory available (or when the
    allocation fails), ValueError for an argument out of range or an unknown generator,
    TypeError for one that is no integer (True and False too) or a generator that is no str.

    max_edges, max_degree, max_directed, max_undirected and max_bidirected restrict the chain
    to the essential graphs within those bounds, as the sampler's --max-edges and the like do;
    a bound whose set the chain's moves are not known to connect raises ValueError.
    """
    n, its_between_samples, n_samples, chains, first_chain_id = (
        _whole(name, value) for name, value in (
            ("n", n), ("its_between_samples", its_between_samples), ("n_samples", n_samples),
            ("chains", chains), ("first_chain_id", first_chain_id)))
    if seed is not None:
        seed = _whole("seed", seed)
    if target_ess is not None:
        target_ess = _whole("target_ess", target_ess)
    cells, accepted, proposed, run_seed, ids, seeds, target, (started, finished) = _core.sample(
        n, its_between_samples, n_samples, seed, chains, first_chain_id, generator, target_ess,
        kernel, _bounds(max_edges, max_degree, max_directed, max_undirected, max_bidirected))
    if target is not None:
        cells = numpy.ascontiguousarray(cells[:, :target["samples"]])
    return Samples(cells, accepted, proposed, run_seed, ids, seeds, its_between_samples,
                   generator, target, started, finished)


class Summary:
    """The summary table of a run's samples, one row per statistic of STATISTICS as a dict:
    statistic, mean, mcse, ess_bulk, rhat and iat (as diagnose() gives them, None where
    undefined), after `warmup` draws of each chain. A notebook shows it as an HTML table
    (_repr_html_); str() of it is the same table as text."""

    COLUMNS = ("statistic", "mean", "mcse", "ess_bulk", "rhat", "iat")

    def __init__(self, rows, chains, samples, nodes, warmup, caption=""):
        self.rows, self.chains, self.samples, self.nodes = rows, chains, samples, nodes
        self.warmup, self.caption = warmup, caption

    def _title(self):
        kept = f", the first {self.warmup} of each dropped" if self.warmup else ""
        return (f"{self.chains} chain{'s' if self.chains != 1 else ''}, {self.samples} samples "
                f"per chain{kept}, graphs on {self.nodes} nodes"
                + (f"; {self.caption}" if self.caption else ""))

    @staticmethod
    def _cell(value):
        if value is None:
            return "-"
        return value if isinstance(value, str) else f"{value:.4g}"

    def __str__(self):
        table = [self.COLUMNS] + [tuple(self._cell(row[c]) for c in self.COLUMNS) for row in self.rows]
        widths = [max(len(line[k]) for line in table) for k in range(len(self.COLUMNS))]
        lines = ["  ".join(cell.ljust(w) if k == 0 else cell.rjust(w)
                           for k, (cell, w) in enumerate(zip(line, widths))) for line in table]
        return "\n".join([self._title()] + lines)

    def __repr__(self):
        return str(self)

    def _repr_html_(self):
        head = "".join(f"<th>{c}</th>" for c in self.COLUMNS)
        body = "".join(
            "<tr>" + "".join(
                f'<td style="text-align:{"left" if c == "statistic" else "right"}">'
                f"{html.escape(self._cell(row[c]))}</td>" for c in self.COLUMNS) + "</tr>"
            for row in self.rows)
        return (f'<table class="mvrcg-summary"><caption>{html.escape(self._title())}</caption>'
                f"<thead><tr>{head}</tr></thead><tbody>{body}</tbody></table>")


def summary(samples, warmup=0, caption=""):
    """The summary table (a Summary) of a chains x samples x n x n array of graphs, such as
    Samples.samples or read_run()'s array: the statistics of mvrcg-summary, each with the
    diagnostics of diagnose(), after `warmup` draws of each chain: a number, or "auto" for the
    latest end that diagnose(..., "auto") finds over the statistics, dropped from all of them."""
    cells = numpy.asarray(samples)
    if cells.ndim != 4:
        raise ValueError(f"samples must be a chains x samples x n x n array, got shape {cells.shape}")
    values = statistics(cells)
    rows = []
    dropped = 0
    if warmup == "auto":
        dropped = max(diagnose(values[..., k], "auto")["warmup"] for k in range(len(STATISTICS)))
    elif warmup:
        dropped = warmup
    for k, name in enumerate(STATISTICS):
        d = diagnose(values[..., k], dropped)
        rows.append({"statistic": name, **{c: d[c] for c in Summary.COLUMNS[1:]}})
    return Summary(rows, cells.shape[0], cells.shape[1], cells.shape[2], dropped, caption)


def diagnose(draws, warmup=0):
    """The summary's diagnostics of a chains x samples array of one statistic's draws: a dict
    of mean, mcse, ess_bulk, rhat and iat (the autocorrelation time in draws), None where
    undefined, and warmup, the draws dropped from the front of every chain first.

    warmup: a number of draws, or "auto" to find it as mvrcg-summary --warmup auto does (the same
    function: MSER-5 with a test of the cut on every chain, the latest of the chains' ends, a
    two-valued series with a rare value left out); then warmup_resolved is False where the end found reaches
    the half of the draws that MSER-5 may drop: the chains may not have settled, and too few
    draws are left to tell."""
    draws = numpy.asarray(draws, dtype=float)
    resolved = True
    if isinstance(warmup, str):
        if warmup != "auto":
            raise ValueError(f'warmup must be a number of draws or "auto", not {warmup!r}')
        warmup, resolved = _core.warmup_end(draws)
    elif not isinstance(warmup, (int, numpy.integer)) or isinstance(warmup, bool) or warmup < 0:
        raise ValueError(f'warmup must be a number of draws or "auto", not {warmup!r}')
    if draws.ndim == 2 and warmup >= draws.shape[1]:
        raise ValueError(f"warmup {warmup} drops every one of the {draws.shape[1]} draws of each chain")
    result = _core.diagnose(draws[:, warmup:] if draws.ndim == 2 else draws)
    result["warmup"] = int(warmup)
    result["warmup_resolved"] = resolved
    return result


def _whole(name, value):
    """The integer `value` of the argument `name`; TypeError for anything else, True and False
    included, which Python would otherwise count as 1 and 0."""
    if isinstance(value, bool):
        raise TypeError(f"{name} must be an integer, not bool")
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be an integer, not {type(value).__name__}") from None


def _real(name, value):
    """The real number `value` of the argument `name` as a float; TypeError for anything else,
    a str such as '0.1' and True and False included, which float() would take."""
    if isinstance(value, (bool, str, bytes)) or not isinstance(value, numbers.Real):
        raise TypeError(f"{name} must be a real number, not {type(value).__name__}")
    return float(value)


def _bounds(*bounds):
    """The bounds max_edges, max_degree, max_directed, max_undirected and max_bidirected in
    this order, each None or an integer."""
    names = ("max_edges", "max_degree", "max_directed", "max_undirected", "max_bidirected")
    return [None if value is None else _whole(name, value) for name, value in zip(names, bounds)]


def _record_path(record):
    """The path `record` (a str or an os.PathLike of one) as a str; TypeError for anything else,
    which would otherwise be turned into the name of a file, and ValueError for a NUL byte,
    which no file name holds."""
    try:
        path = os.fspath(record)
    except TypeError:
        raise TypeError(f"record must be a path (str or os.PathLike), not {type(record).__name__}") from None
    if not isinstance(path, str):
        raise TypeError(f"record must be a path (str or os.PathLike), not {type(path).__name__}")
    if "\0" in path:
        raise ValueError("record must be a path without NUL bytes")
    return path


def count(n, seed=1, threads=1, rel_error=0.01, share=None, generator="philox", max_edges=None,
          max_degree=None, max_directed=None, max_undirected=None, max_bidirected=None):
    """Estimates the number of essential graphs on n nodes (within the bounds given), or with
    share="no_bidirected" or "undirected_only" the share of them with that property, as
    `mvrcg-count` does with the same seed, threads, rel_error and generator.

    Returns a dict: estimate, standard_error, interval (the 95 % interval), levels (one dict
    per ratio: set, subset, ratio, standard_error, ess, transitions), transitions and, for a
    count, base_size (the exact size of the smallest set) and chain_graphs (the exact number of
    MVR chain graphs on n nodes).
    """
    n, seed, threads = (_whole(name, value) for name, value in (
        ("n", n), ("seed", seed), ("threads", threads)))
    return _core.count(n, seed, threads, _real("rel_error", rel_error), share, generator,
                       _bounds(max_edges, max_degree, max_directed, max_undirected, max_bidirected))


def class_members(graph):
    """The MVR chain graphs whose essential graph is `graph`, as a members x n x n int8 array
    (len() of it is their number), found from the definitions as `mvrcg-enumerate --members`
    finds them, in the same order: the graphs of directed and bidirected edges on its skeleton
    with its unshielded colliders. ValueError for a graph that is no essential graph, or one of
    more than 15 edges or 32 nodes, whose members are not listed."""
    return _core.class_members(graph)


def read_run(record):
    """Reads every sample that all chains of the run record at the path `record` have completed,
    as a chains x samples x n x n int8 array, with the record's facts (n_vars, seed, chain_ids,
    chain_seeds, accepted, proposed, ...) as a dict. The sample files are looked for in the
    record's folder. A record that cannot be read or used raises ValueError; a sample file or
    stream that cannot be read OSError, one that is not a graph of the run ValueError, with the
    messages of mvrcg-summary. A record that is no path (None, bytes) raises TypeError."""
    return _core.read_run(_record_path(record))


def iter_run(record):
    """The samples of the run record at `record`, one (chain_id, sample_index, graph) at a time,
    chain after chain, holding one graph in memory at once."""
    return _core.RunReader(_record_path(record))


def _networkx():
    """networkx, or the ImportError that names the interpreter the module was built for."""
    try:
        import networkx
    except ImportError as error:
        raise _import_problem(error) from error
    return networkx


def to_networkx(graph):
    """The graph as a networkx.DiGraph on nodes 0 .. n-1 (node attribute "name": "V0", "V1",
    ...) with one arc per edge and its kind as the arc's attribute "kind": a directed edge
    a -> b is the arc (a, b) of kind "directed"; an undirected or a bidirected edge between
    a < b is the arc (a, b) of kind "undirected" or "bidirected". from_networkx() gives the
    graph back exactly."""
    networkx = _networkx()
    cells = _core.checked_graph(numpy.asarray(graph))
    g = networkx.DiGraph()
    n = cells.shape[0]
    g.add_nodes_from((v, {"name": f"V{v}"}) for v in range(n))
    for a, b in zip(*numpy.nonzero(numpy.triu(cells, 1))):
        a, b, code = int(a), int(b), int(cells[a, b])
        tail, head = (b, a) if code == -1 else (a, b)
        g.add_edge(tail, head, kind=EDGE_TYPES[code])
    return g


# The code of cell [tail, head] of an arc of each kind.
_KIND_CODES = {"directed": 1, "undirected": 2, "bidirected": 3}


def from_networkx(g):
    """The n x n int8 array of edge codes of a networkx.DiGraph as to_networkx() makes it: its
    nodes the integers 0 .. n-1, each arc (a, b) with the attribute "kind" "directed" (a -> b),
    "undirected" or "bidirected" (either way round), at most one arc per pair of nodes.
    Anything else (another graph type, other nodes, an arc without a known kind, two arcs
    between two nodes, a loop) raises ValueError, or TypeError for what is no networkx
    graph."""
    networkx = _networkx()
    if not isinstance(g, networkx.DiGraph) or g.is_multigraph():
        raise TypeError(f"from_networkx takes a networkx.DiGraph, not {type(g).__name__}")
    n = g.number_of_nodes()
    nodes = set(g.nodes)
    if any(isinstance(v, bool) or not isinstance(v, int) for v in nodes) or nodes != set(range(n)):
        raise ValueError(f"the nodes must be the integers 0 to {n - 1}, not {sorted(nodes, key=repr)!r}")
    cells = numpy.zeros((n, n), dtype=numpy.int8)
    for a, b, kind in g.edges(data="kind"):
        if a == b:
            raise ValueError(f"the arc ({a}, {b}) is a loop")
        if kind not in _KIND_CODES:
            raise ValueError(f'the arc ({a}, {b}) has kind {kind!r}, not "directed", "undirected" '
                             f'or "bidirected"')
        if cells[a, b] != 0:
            raise ValueError(f"nodes {min(a, b)} and {max(a, b)} are joined by two arcs; a graph "
                             f"here has at most one edge between two nodes")
        code = _KIND_CODES[kind]
        cells[a, b] = code
        cells[b, a] = -code if code == 1 else code
    return cells


def to_dot(graph):
    """The graph for Graphviz, as `mvrcg-convert --format dot` writes it: "digraph sample {",
    every node, each edge once (a -> b from tail to head, [dir=none] for an undirected edge,
    [dir=both] for a bidirected one), "}"."""
    return _core.graph_dot(graph)


def to_ggm(graph):
    """The graph as the adjacency matrix of R's ggm, as `mvrcg-convert --format ggm` writes it:
    CSV with the node names V0, V1, ... as header and row names, 1 at [a, b] for a -> b, 10 at
    both cells of an undirected edge, 100 at both cells of a bidirected one; R reads a file of
    it with as.matrix(read.csv(path, row.names = 1))."""
    return _core.graph_ggm(graph)


class Drawing(str):
    """An SVG picture, as text: a notebook (Jupyter, IPython) shows it as the picture, through
    _repr_svg_; str() of it, or writing it to a .svg file, gives the SVG itself."""

    def _repr_svg_(self):
        return str(self)


def to_svg(graph, caption=""):
    """The graph drawn as mvrcg-summary's report page draws the last samples: nodes 0 .. n-1 on a
    circle, an arrow for each directed edge, heads at both ends of a bidirected one (dashed),
    plain lines for undirected ones, a legend, and the caption above where given. The edges
    are SVG groups of class "edge directed", "edge undirected" or "edge bidirected". Returns a
    Drawing, which a notebook shows as the picture."""
    return Drawing(_core.graph_svg(graph, str(caption)))
