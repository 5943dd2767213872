"""Runs a script's unittest cases so that a skipped case cannot pass unseen: unittest alone ends
with status 0 and "OK (skipped=1)", and its own report of the reason is split or hidden by a
docstring or a quote in it. Each skip is written as one line "skipped: TEST: REASON" and the
script ends with status 77 (skipped), which the tests register as a skip, so that whoever
counts skips sees it and its reason; a failure or error ends with status 1."""
import sys
import unittest

SKIPPED = 77


def run(argv=None, module="__main__"):
    program = unittest.main(module=module, argv=argv, verbosity=2, exit=False)
    result = program.result
    sys.stdout.flush()
    for test, reason in result.skipped:
        print(f"skipped: {test.id()}: {' '.join(str(reason).split())}")
    if not result.wasSuccessful() or result.testsRun == 0:
        sys.exit(1)
    sys.exit(SKIPPED if result.skipped else 0)
