#!/usr/bin/env bash
# The Slurm job array of docs/many-chains.md, submitted as the page shows it (for 4 chains
# instead of 16) to a one-node cluster that this test starts (tests/support/slurm_cluster.sh).
# The array writes the files of one --chains 4 run, byte for byte; so does the page's variant of
# several chains per task (two per task here). Where the cluster cannot be started here (no
# Slurm, not root, a daemon that does not come up), it says what failed and exits 77 (skipped).
#
#   slurm_array_test.sh CMAKE BUILD_DIR MANY_CHAINS_PAGE
set -u
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/../support/recipes.sh"
source "$(dirname "$0")/../support/slurm_cluster.sh"

page=$(realpath "$3")
install_into_path "$1" "$2"
script=$(code_block "$page" 'save it as `chains.sh`')
check "the page has the array job" grep -q '^#SBATCH --array=0-15$' <<< "$script"
cd "$work"
sed 's/^#SBATCH --array=0-15$/#SBATCH --array=0-3/' <<< "$script" > chains.sh
arguments=$(grep -o -- '--seed .* "$SCRATCH' chains.sh | sed 's/--chain-id "$SLURM_ARRAY_TASK_ID" //; s/ "$SCRATCH$//')
export SCRATCH="$work/scratch"
# --wait: until every task of the array has ended, with a failing status if one failed.
# In the background, so that a signal to this test is acted on at once.
sbatch --wait --output="$work/task-%a.out" chains.sh > sbatch.out 2>&1 &
wait $!
status=$?
if [ "$status" -ne 0 ] && ! grep -q "^Submitted batch job" sbatch.out; then
  cat sbatch.out
  cluster_failed "sbatch could not submit chains.sh" "$cluster/slurmctld.log"
fi
check "the array job ends with status 0" test "$status" -eq 0
[ "$status" -eq 0 ] || { cat sbatch.out "$work"/task-*.out; tail -n 20 "$cluster/slurmd.log"; }

# The page's variant of several chains per task, with two chains and two cores per task in
# place of eight, so that it also runs on a machine of two cores.
variant=$(code_block "$page" 'With eight chains per task instead')
check "the page has the variant of eight chains per task" \
  grep -q -- '--chains 8 --chain-id $((SLURM_ARRAY_TASK_ID \* 8)) ' <<< "$variant"
{
  sed -n '1p' chains.sh
  echo "#SBATCH --array=0-1"
  echo "#SBATCH --cpus-per-task=2"
  grep '^mkdir' chains.sh | sed 's/run42/run42-pairs/'
  sed 's/--chains 8/--chains 2/; s/\* 8/* 2/; s/run42/run42-pairs/' <<< "$variant"
} > pairs.sh
sbatch --wait --output="$work/pair-%a.out" pairs.sh > sbatch-pairs.out 2>&1 &
wait $!
status=$?
check "the array of chain pairs ends with status 0" test "$status" -eq 0
[ "$status" -eq 0 ] || { cat pairs.sh sbatch-pairs.out "$work"/pair-*.out; }

mkdir together
# shellcheck disable=SC2086  # the page's arguments, split as the shell splits them there
mvrcg-sampler --chains 4 $arguments together/ > together.out
check "one process of 4 chains exits 0" test $? -eq 0
check "4 chains of samples" test "$(ls together/*.eNet | wc -l)" -eq "$((4 * ${arguments##* }))"
same_chains together "$SCRATCH/run42" "slurm array"
check "a record per task" test "$(ls "$SCRATCH"/run42/*.run.json | wc -l)" -eq 4
same_chains together "$SCRATCH/run42-pairs" "slurm array of chain pairs"
check "a record per pair of chains" \
  test "$(cd "$SCRATCH/run42-pairs" && echo *.run.json)" = \
  "essCG.n20.it1000.chain0-1.run.json essCG.n20.it1000.chain2-3.run.json"
finish
