#!/usr/bin/env bash
# golden.sh PROGRAM ROSTER [WANT]: PROGRAM lists ROSTER, its name typed at
# the prompt: standard output is WANT (ROSTER's .in as .out) byte for
# byte, standard error empty and the status 0.

. "$(dirname "$0")/harness.sh"

test_golden() {
	lists "$PROG" "$ROSTER" "$WANT"
}

PROG=$1 ROSTER=$2 WANT=${3:-${2%.in}.out}
run_test golden
