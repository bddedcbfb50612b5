#!/usr/bin/env bash
# The Slurm job array of docs/many-chains.md, submitted as the page shows it (for 4 chains
# instead of 16) to a one-node cluster that this test starts: munged with a fresh key, slurmctld
# and slurmd with a configuration for this machine (one node of all its cores), all in a
# scratch folder and on ports of their own, and all stopped again on every way out. The array
# writes the files of one --chains 4 run, byte for byte; so does the page's variant of several
# chains per task (two per task here). Where the cluster cannot be started
# here (no Slurm, not root, a daemon that does not come up), it says what failed and exits 77
# (skipped).
#
#   slurm_array_test.sh CMAKE BUILD_DIR MANY_CHAINS_PAGE
set -u
skip() {
  echo "skipped: the one-node Slurm cluster cannot run here: $1"
  exit 77
}
for program in munged mungekey slurmctld slurmd sbatch sinfo; do
  command -v "$program" > /dev/null ||
    skip "$program is not installed (tools/install-dependencies.sh --cluster installs slurm-wlm and munge)"
done
[ "$(id -u)" -eq 0 ] || skip "the daemons are started as root, and this test runs as $(id -un)"
source "$(dirname "$0")/../support/checks.sh"
source "$(dirname "$0")/../support/recipes.sh"

# The daemons run in the foreground as children of this shell, so that they also end with its
# process group; the trap stops them on every exit, signals included.
daemons=()
stop_cluster() {
  local pid
  # The jobs first, while slurmctld can still end them: no task outlives the cluster.
  if [ -n "${SLURM_CONF:-}" ] && scontrol ping > /dev/null 2>&1; then
    scancel --quiet --full --user=root 2> /dev/null
    wait_for 10 test -z "$(squeue -h 2> /dev/null)"
  fi
  for pid in "${daemons[@]}"; do kill "$pid" 2> /dev/null; done
  for pid in "${daemons[@]}"; do wait "$pid" 2> /dev/null; done
  daemons=()
}
trap 'stop_cluster; rm -rf "$work"' EXIT
trap 'exit 130' INT TERM HUP

# wait_for SECONDS COMMAND...: whether COMMAND succeeds within SECONDS, while the daemon
# started last is still running.
wait_for() {
  local seconds=$1; shift
  local tries
  for ((tries = 0; tries < seconds * 5; ++tries)); do
    "$@" > /dev/null 2>&1 && return 0
    [ "${#daemons[@]}" -gt 0 ] && ! kill -0 "${daemons[-1]}" 2> /dev/null && return 1
    sleep 0.2
  done
  return 1
}
# cluster_failed WHAT LOG...: skips, naming what failed, after the ends of the logs that say why.
cluster_failed() {
  local what=$1 log; shift
  for log in "$@"; do
    [ -s "$log" ] && { echo "--- the end of $log:"; tail -n 15 "$log"; }
  done
  skip "$what"
}

cluster="$work/cluster"
mkdir -m 700 "$cluster" "$cluster/state" "$cluster/spool"
socket="$cluster/munge.socket"
mungekey --create --keyfile="$cluster/munge.key" > "$cluster/mungekey.log" 2>&1 ||
  cluster_failed "mungekey could not make a key" "$cluster/mungekey.log"
munged --foreground --force --key-file="$cluster/munge.key" --socket="$socket" \
  --pid-file="$cluster/munged.pid" --log-file="$cluster/munged.log" \
  --seed-file="$cluster/munged.seed" > "$cluster/munged.out" 2>&1 &
daemons+=($!)
wait_for 10 bash -c "munge --socket='$socket' -n | unmunge --socket='$socket'" ||
  cluster_failed "munged ended or did not answer on $socket within 10 s" "$cluster/munged.out" \
    "$cluster/munged.log"

node=$(slurmd -C 2> /dev/null | head -n 1)
name=$(hostname -s)
[[ $node == NodeName=* ]] || skip "slurmd -C does not describe this machine: '$node'"
# Ports of this cluster alone, away from a cluster that may run here already.
port=$((20000 + RANDOM % 20000))
cat > "$cluster/slurm.conf" << CONF
ClusterName=mvrcgtest
SlurmctldHost=$name(127.0.0.1)
SlurmctldPort=$port
SlurmdPort=$((port + 1))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/slurmctld.pid
SlurmdPidFile=$cluster/slurmd.pid
SlurmctldLogFile=$cluster/slurmctld.log
SlurmdLogFile=$cluster/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
ReturnToService=2
SlurmdTimeout=30
InactiveLimit=0
KillWait=5
${node/NodeName=$name/NodeName=$name NodeAddr=127.0.0.1} State=UNKNOWN
PartitionName=mvrcg Nodes=$name Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$cluster/slurm.conf"
slurmctld -D -i -f "$SLURM_CONF" > "$cluster/slurmctld.out" 2>&1 &
daemons+=($!)
wait_for 20 scontrol ping ||
  cluster_failed "slurmctld ended or did not answer within 20 s" "$cluster/slurmctld.out" \
    "$cluster/slurmctld.log"
slurmd -D -N "$name" -f "$SLURM_CONF" > "$cluster/slurmd.out" 2>&1 &
daemons+=($!)
if ! wait_for 30 bash -c "sinfo -h -n '$name' -o %T | grep -qx idle"; then
  sinfo -h -o 'the node is %T: %E' > "$cluster/sinfo.out" 2>&1
  cluster_failed "slurmd ended or did not bring the node $name up idle within 30 s" \
    "$cluster/slurmd.out" "$cluster/slurmd.log" "$cluster/sinfo.out"
fi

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
