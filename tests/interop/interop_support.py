"""What the cross-checks with the npm package @automerge/automerge share."""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def run(cmd):
    """The command's output; a failing command ends the check with its output."""
    result = subprocess.run(cmd, capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"FAILED: {' '.join(cmd)}\n{result.stdout}\n{result.stderr}")
    return result.stdout


def find_node(purpose):
    """The node program, or None (after saying why the check is skipped) when
    the package or node is not installed. `purpose` ends the skip message."""
    if not os.path.isdir(os.path.join(HERE, "node_modules", "@automerge", "automerge")):
        print("SKIPPED: tests/interop/node_modules is missing; run `npm ci` in tests/interop "
              f"(scripts/test does) to {purpose}")
        return None
    node = shutil.which("node")
    if node is None:
        print("SKIPPED: node is not installed")
    return node
