#!/usr/bin/env bash
# under-memory-limit.sh KIBIBYTES PROGRAM: runs PROGRAM with its address space limited.
set -euo pipefail
ulimit -v "$1"
exec "$2"
