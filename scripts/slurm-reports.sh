#!/usr/bin/env bash
# vrenk and its merge report for many projects on a Slurm cluster: one array task per
# project directory, each independent of the others. Submit from the folder that holds
# the list of projects:
#
#   ls -d basins/*/ > projects.txt
#   sbatch --array=1-$(wc -l < projects.txt) scripts/slurm-reports.sh projects.txt
#
# then, once every task has ended, one overview of them all:
#
#   vrenk_report --overview overview $(cat projects.txt)
#
# Task k runs in the k-th directory of the list: vrenk (with standard input closed, so
# that a chained event that waits for Enter goes on) and, whatever vrenk's exit status,
# vrenk_report, whose checklist says why a run stopped. Each writes into its own project;
# the logs go to slurm-JOB_TASK.out.
#SBATCH --job-name=vrenk
#SBATCH --cpus-per-task=2
#SBATCH --mem=4G
#SBATCH --time=02:00:00
#SBATCH --output=slurm-%A_%a.out
set -uo pipefail

list=${1:?usage: sbatch --array=1-N scripts/slurm-reports.sh LIST_OF_PROJECT_DIRECTORIES}
project=$(sed -n "${SLURM_ARRAY_TASK_ID:?run it as an array job}p" "$list")
[[ -n $project && -d $project ]] || { echo "no project directory on line $SLURM_ARRAY_TASK_ID of $list" >&2; exit 2; }
cd "$project" || exit 2
mkdir -p debug
vrenk </dev/null
status=$?
vrenk_report --quiet || exit $?
exit "$status"
