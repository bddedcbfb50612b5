#!/usr/bin/env bash
# The Slurm job array of docs/counting.md, one level per task, submitted as the page shows it to
# a one-node cluster that this test starts (tests/support/slurm_cluster.sh), with the installed
# programs on the PATH: the level files combine to the output of one process of the same options
# (but for the time). Where the cluster cannot be started here, it says what failed and exits 77
# (skipped).
#
#   count_slurm_test.sh CMAKE BUILD_DIR COUNTING_PAGE
set -u
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/../support/recipes.sh"
source "$(dirname "$0")/count_recipes.sh"
source "$(dirname "$0")/../support/slurm_cluster.sh"

page=$(realpath "$3")
install_into_path "$1" "$2"
cd "$work"
code_block "$page" 'save it as `count.sh`' > count.sh
check "the page has the task script" grep -q -- '--level "$SLURM_ARRAY_TASK_ID"' count.sh
submit=$(code_block "$page" 'and submit it with as many tasks')
check "the page submits an array of one task per level" \
  grep -q -- '^sbatch --wait --array=1-"$levels" count.sh$' <<< "$submit"
export SCRATCH="$work/scratch"
# In the background, so that a signal to this test is acted on at once.
bash -e -c "$submit" > recipe.out 2> recipe.err &
wait $!
status=$?
if [ "$status" -ne 0 ] && ! grep -q "^Submitted batch job" recipe.out; then
  cat recipe.out recipe.err
  cluster_failed "sbatch could not submit count.sh" "$cluster/slurmctld.log"
fi
check "the recipe exits 0" test "$status" -eq 0
[ "$status" -eq 0 ] || { cat recipe.out recipe.err slurm-*.out; tail -n 20 "$cluster/slurmd.log"; }
same_as_one_process "$(count_options <<< "$submit")" recipe.out "$SCRATCH/count7" "slurm array"
finish
