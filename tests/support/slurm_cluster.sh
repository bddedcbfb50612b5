# Sourced by the tests of the Slurm recipes (docs/many-chains.md, docs/counting.md), after
# checks.sh: starts a one-node cluster for the test, munged with a fresh key, slurmctld and
# slurmd with a configuration for this machine (one node of all its cores), all in a scratch
# folder and on ports of their own, and all stopped again on every way out; SLURM_CONF names its
# configuration for sbatch. Where the cluster cannot be started here (no Slurm, not root, a
# daemon that does not come up), it says what failed and exits 77 (skipped), as cluster_failed
# does for a later step.

skip() {
  echo "skipped: the one-node Slurm cluster cannot run here: $1"
  exit 77
}
for program in munged mungekey slurmctld slurmd sbatch sinfo; do
  command -v "$program" > /dev/null ||
    skip "$program is not installed (tools/install-dependencies.sh --cluster installs slurm-wlm and munge)"
done
[ "$(id -u)" -eq 0 ] || skip "the daemons are started as root, and this test runs as $(id -un)"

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

