"""The layering check passes a tree whose includes run downwards and fails,
naming file and line, on every kind of include against the direction."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools',
                       'check_layers.py')


def run(files):
    """Writes `files` (path -> text) into a fresh tree and checks it; returns
    (exit status, the fault lines)."""
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w') as f:
                f.write(text)
        p = subprocess.run([sys.executable, '-B', CHECKER, root], capture_output=True, text=True)
        return p.returncode, p.stdout.splitlines()


def includes(*targets):
    return ''.join(f'#include "{t}"\n' for t in targets)


# Every kind of edge the layering allows.
GOOD = {
    'platform/Kiv/Dir.h': '#pragma once\n#include <map>\n' + includes('platform/Pelko/Ptr.h'),
    'model/Qos/Rates.h': includes('platform/Kiv/Dir.h', 'platform/PlatformEntities.h'),
    'model/Qos/Config.schema': 'include "model/Qos/Types.h"\njson_include "platform/Kiv/J.h"\n',
    'Qos/Agent/QosSm.cpp': includes('Qos/Config/ConfigSm.h', 'Qos/Pfc/PfcSm.h', 'Qos/Sm/D.h'),
    'Qos/Config/ConfigSm.h': includes('model/QosEntities.h', 'Qos/Config/children/A.h',
                                      'Qos/GlobalSync/S.h', 'Qos/ClassMap/C.h',
                                      'Qos/PolicyMap/P.h', 'Qos/Policing/N.h'),
    'Qos/Config/children/A.cpp': includes('Qos/Config/ConfigSm.h', 'Qos/Sm/D.h'),
    'Qos/PolicyMap/P.cpp': includes('Qos/ClassMap/C.h', 'Qos/PolicyMap/P.h'),
    'Qos/Sm/D.h': includes('Qos/Sm/E.h', 'platform/Pelko/Ptr.h'),
    'host/Run.cpp': includes('host/Run.h', 'model/QosEntities.h', 'platform/Kiv/Dir.h'),
    'tests/Qos/AnyTest.cpp': includes('Qos/Config/ConfigSm.h', 'host/Run.h', 'KtValues.h'),
    'bench/Bench.cpp': includes('Qos/Config/ConfigSm.h', 'tests/support/Inputs.h'),
    'tools/notes.txt': includes('Qos/Config/ConfigSm.h'),
}

# One offending include each: (file, include, what the fault line says).
BAD = [
    ('platform/Kiv/Dir.cpp', 'model/Qos/Rates.h', 'platform/ may not include model/'),
    ('platform/Kiv/Dir.h', 'model/QosEntities.h', 'platform/ may not include model/'),
    ('platform/Trace/T.h', 'Qos/Sm/D.h', 'platform/ may not include Qos/'),
    ('platform/Trace/T.h', 'host/Run.h', 'platform/ may not include host/'),
    ('platform/Lag/Lag.schema', 'model/Qos/Types.h', 'platform/ may not include model/'),
    ('model/Qos/Rates.cpp', 'Qos/Config/ConfigSm.h', 'model/ may not include Qos/'),
    ('model/Qos/Rates.cpp', 'host/Dump.h', 'model/ may not include host/'),
    ('host/Run.cpp', 'Qos/Agent/QosAgent.h', 'the host loads the agent as a plug-in'),
    ('Qos/Agent/QosAgent.cpp', 'host/Run.h', 'Qos/ may not include host/'),
    ('Qos/Sm/D.h', 'Qos/Config/ConfigSm.h', 'Qos/Sm/ is shared machinery'),
    ('Qos/Config/ConfigSm.cpp', 'Qos/Agent/QosSm.h', 'Qos/Config/ may not include Qos/Agent/'),
    ('Qos/GlobalSync/S.cpp', 'Qos/Config/ConfigSm.h',
     'Qos/GlobalSync/ may not include Qos/Config/'),
    ('Qos/ClassMap/C.cpp', 'Qos/PolicyMap/P.h', 'Qos/ClassMap/ may not include Qos/PolicyMap/'),
    ('Qos/Config/children/A.cpp', 'Qos/GlobalSync/S.h',
     'Qos/Config/children/ may not include Qos/GlobalSync/'),
    ('Qos/Pfc/PfcSm.cpp', 'Qos/Config/children/A.h',
     'Qos/Pfc/ may not include Qos/Config/children/'),
    ('Qos/Config/ConfigSm.cpp', 'tests/support/Inputs.h', 'which only tests and benchmarks use'),
    ('Qos/Config/ConfigSm.cpp', 'ConfigSm.h', 'does not name its layer from the project root'),
]


class LayeringCheck(unittest.TestCase):

    def test_downward_includes_pass(self):
        self.assertEqual(run(GOOD), (0, []))

    def test_each_include_against_the_direction_fails_naming_file_and_line(self):
        for path, target, why in BAD:
            with self.subTest(file=path, include=target):
                directive = 'include' if path.endswith('.schema') else '#include'
                text = '// first line\n' + f'{directive} "{target}"\n'
                status, lines = run({**GOOD, path: text})
                self.assertEqual(status, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith(f'{path}:2: "{target}": '), lines[0])
                self.assertIn(why, lines[0])

    def test_every_fault_is_listed(self):
        status, lines = run({**GOOD, 'model/A.h': includes('Qos/Sm/D.h', 'host/Run.h')})
        self.assertEqual(status, 1)
        self.assertEqual([line.split(': ')[0] for line in lines], ['model/A.h:1', 'model/A.h:2'])


if __name__ == '__main__':
    unittest.main()
