#!/usr/bin/env python3
"""Stands in for the system ping program: appends its arguments (one per line, then "--") to
$ZV_FAKE_PING_LOG and exits with $ZV_FAKE_PING_EXIT, or, when that is "hang", sleeps until its
parent is gone."""
import os
import sys
import time

log = os.environ.get("ZV_FAKE_PING_LOG")
if log:
    with open(log, "a", encoding="utf-8") as f:
        f.write("\n".join(sys.argv[1:]) + "\n--\n")
mode = os.environ.get("ZV_FAKE_PING_EXIT", "0")
if mode == "hang":
    parent = os.getppid()
    while os.getppid() == parent:  # a program left behind by its parent ends
        time.sleep(0.2)
sys.exit(int(mode))
