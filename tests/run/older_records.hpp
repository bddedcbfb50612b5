#pragma once

// Run records as the sampler wrote them before the record kept its settings as members (at
// version 0.1.0, commit 1a09ce9), read from their arguments: every record written so far must
// still be read.

namespace mvrcg::older_records {

// `--seed 5 --quiet 3 4 3 a/`.
inline constexpr const char* FILES_RECORD = R"json({
  "recordFormat": 1,
  "program": "mvrcg-sampler",
  "version": "0.1.0",
  "arguments": [
    "--seed",
    "5",
    "--quiet",
    "3",
    "4",
    "3",
    "a/"
  ],
  "n_vars": 3,
  "n_itsBetweenSamples": 4,
  "n_samples": 3,
  "savePath": "a/",
  "seed": 5,
  "seedFromClock": false,
  "status": "complete",
  "elapsedMilliseconds": 222,
  "layout": "files",
  "generator": "philox",
  "kernel": "local",
  "chains": [
    {
      "id": 0,
      "seed": 5,
      "samplesCompleted": 3,
      "samplesWritten": 3,
      "accepted": 1,
      "proposed": 12,
      "generator": {
        "key": [
          5,
          0
        ],
        "words": 46
      },
      "samplePathPrefix": "a/essCG.n3.it4.sample",
      "samplePathSuffix": ".eNet",
      "summaryPath": "a/EssentialGraphGenerationSummary.n3.i4.txt"
    }
  ]
}
)json";

// two chains from id 3 in layout stream.gz with --statistics, a bound, the mixed kernel and a
// target ESS.
inline constexpr const char* STREAM_GZ_RECORD = R"json({
  "recordFormat": 1,
  "program": "mvrcg-sampler",
  "version": "0.1.0",
  "arguments": [
    "--seed",
    "6",
    "--chains",
    "2",
    "--chain-id",
    "3",
    "--layout",
    "stream.gz",
    "--statistics",
    "--max-edges",
    "2",
    "--kernel",
    "mixed",
    "--target-ess",
    "20",
    "--no-progress",
    "3",
    "4",
    "6",
    "b/"
  ],
  "n_vars": 3,
  "n_itsBetweenSamples": 4,
  "n_samples": 6,
  "savePath": "b/",
  "seed": 6,
  "seedFromClock": false,
  "status": "complete",
  "elapsedMilliseconds": 81,
  "layout": "stream.gz",
  "targetEss": {
    "target": 20,
    "checkedAt": 6,
    "warmupFound": false,
    "warmup": 0,
    "thin": 1,
    "kept": 6,
    "leastEss": 4,
    "leastEssStatistic": "undirected",
    "largestRhat": "2.5386",
    "largestRhatStatistic": "undirected",
    "reached": false
  },
  "generator": "philox",
  "kernel": "mixed",
  "bounds": {
    "maxEdges": 2
  },
  "chains": [
    {
      "id": 3,
      "seed": 1611353291,
      "samplesCompleted": 6,
      "samplesWritten": 6,
      "accepted": 2,
      "proposed": 24,
      "generator": {
        "key": [
          6,
          3
        ],
        "words": 95
      },
      "samplePathPrefix": "b/essCG.n3.it4.chain3.sample",
      "samplePathSuffix": ".eNet",
      "streamPath": "b/essCG.n3.it4.chain3.samples.txt.gz",
      "streamBytes": 88,
      "statisticsPath": "b/essCG.n3.it4.chain3.statistics.csv",
      "statisticsBytes": 220,
      "summaryPath": "b/EssentialGraphGenerationSummary.n3.i4.chain3.txt"
    },
    {
      "id": 4,
      "seed": 1269390061,
      "samplesCompleted": 6,
      "samplesWritten": 6,
      "accepted": 2,
      "proposed": 24,
      "generator": {
        "key": [
          6,
          4
        ],
        "words": 83
      },
      "samplePathPrefix": "b/essCG.n3.it4.chain4.sample",
      "samplePathSuffix": ".eNet",
      "streamPath": "b/essCG.n3.it4.chain4.samples.txt.gz",
      "streamBytes": 90,
      "statisticsPath": "b/essCG.n3.it4.chain4.statistics.csv",
      "statisticsBytes": 220,
      "summaryPath": "b/EssentialGraphGenerationSummary.n3.i4.chain4.txt"
    }
  ]
}
)json";

// layout none with the rand generator, a drawn seed and --start.
inline constexpr const char* NONE_RECORD = R"json({
  "recordFormat": 1,
  "program": "mvrcg-sampler",
  "version": "0.1.0",
  "arguments": [
    "--generator",
    "rand",
    "--layout",
    "none",
    "--statistics",
    "--start",
    "a/essCG.n3.it4.run.json",
    "3",
    "4",
    "2",
    "c/"
  ],
  "n_vars": 3,
  "n_itsBetweenSamples": 4,
  "n_samples": 2,
  "savePath": "c/",
  "seed": 2944675942,
  "seedFromClock": true,
  "status": "complete",
  "elapsedMilliseconds": 41,
  "layout": "none",
  "generator": "rand",
  "kernel": "local",
  "chains": [
    {
      "id": 0,
      "seed": 2944675942,
      "samplesCompleted": 2,
      "samplesWritten": 2,
      "accepted": 2,
      "proposed": 8,
      "generator": {
        "words": [
          3,
          56516799,
          1755486179,
          -117421678,
          -2119566939,
          -1374660194,
          -345487948,
          780799331,
          1522209811,
          -1305997982,
          1533859360,
          2050637365,
          -1702577719,
          -313232775,
          1196342025,
          1701142246,
          839457590,
          -1289007401,
          -1290579616,
          500142130,
          1790073081,
          -1947471596,
          -1241842361,
          -602476441,
          910846029,
          -794470439,
          -2035770581,
          -830190949,
          -651896703,
          -28912460,
          482160239,
          2073287215
        ],
        "front": 29,
        "rear": 26
      },
      "samplePathPrefix": "c/essCG.n3.it4.sample",
      "samplePathSuffix": ".eNet",
      "lastSample": "V0,V1,V2\n0,0,0\n0,0,2\n0,2,0\n",
      "statisticsPath": "c/essCG.n3.it4.statistics.csv",
      "statisticsBytes": 144,
      "summaryPath": "c/EssentialGraphGenerationSummary.n3.i4.txt"
    }
  ]
}
)json";

}  // namespace mvrcg::older_records
