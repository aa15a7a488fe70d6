"""The layering check passes a tree whose includes run downwards and fails,
naming file and line, on every kind of include against the direction, on an
umbrella header outside the host and the tests, on the JSON library in the
agent, whether included or brought by a header, and on a header named
otherwise than its main class; today's offenders pass while an allow-list
names them, and a line of it that names nothing fails."""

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
    'model/Qos/Rates.h': includes('platform/Kiv/Dir.h', 'platform/Pfc/PfcEntities.h'),
    'model/Qos/Config.schema': 'include "model/Qos/Types.h"\njson_include "platform/Kiv/J.h"\n',
    'Qos/Agent/QosSm.cpp': includes('Qos/Config/ConfigSm.h', 'Qos/Pfc/PfcSm.h', 'Qos/Sm/D.h'),
    'Qos/Config/ConfigSm.h': includes('model/Qos/ConfigEntities.h', 'Qos/Config/children/A.h',
                                      'Qos/GlobalSync/S.h', 'Qos/ClassMap/C.h',
                                      'Qos/PolicyMap/P.h', 'Qos/Policing/N.h'),
    'Qos/Config/children/A.cpp': includes('Qos/Config/ConfigSm.h', 'Qos/Sm/D.h'),
    'Qos/Config/children/A.h': includes('Qos/Config/ConfigOwner.h'),
    'Qos/ClassMap/C.h': includes('Qos/Counters/PolicyMapCounters.h'),
    'Qos/PolicyMap/P.cpp': includes('Qos/ClassMap/C.h', 'Qos/PolicyMap/P.h'),
    'Qos/PolicyMap/P.h': includes('Qos/Counters/PolicyMapCounters.h'),
    'Qos/Sm/D.h': includes('Qos/Sm/E.h', 'platform/Pelko/Ptr.h'),
    'host/Run.cpp': includes('host/Run.h', 'model/QosEntities.h', 'platform/Kiv/Dir.h'),
    'tests/Qos/AnyTest.cpp': includes('Qos/Config/ConfigSm.h', 'host/Run.h', 'KtValues.h'),
    'bench/Bench.cpp': includes('Qos/Config/ConfigSm.h', 'tests/support/Inputs.h'),
    'tools/notes.txt': includes('Qos/Config/ConfigSm.h'),
    # The JSON library where it belongs: the reflection and the JSON forms,
    # the platform's own units, the host and the tests.
    'platform/Kiv/ReflectionJson.h': '#include <nlohmann/json.hpp>\n',
    'platform/Kiv/Excerpt.h': includes('platform/Kiv/ReflectionJson.h'),
    'platform/Toggle/Toggle.cpp': '#include <nlohmann/json.hpp>\n',
    'model/Qos/RatesJson.h': '#include <nlohmann/json_fwd.hpp>\n',
    'host/Dump.h': '#include <nlohmann/json.hpp>\n' + includes('platform/Kiv/Excerpt.h'),
    'tests/Qos/JsonTest.cpp': '#include <nlohmann/json.hpp>\n' + includes('model/QosEntities.h'),
    'Qos/Input/I.h': includes('model/Qos/InputEntities.h', 'platform/Kiv/Dir.h'),
    # Headers named after their main class, however it stands among the
    # rest: after a record it holds, beside helpers that do not count.
    'Qos/Agent/Root.h': """#pragma once
#define QOS_MAKE(x) struct x##Made {};
namespace Qos::Agent {
class Later;
struct RootInputs { int n = 0; };
class QOS_EXPORT Root final : public Base<RootInputs> {
   struct Nested {};
   void f() { struct Local {}; }
};
}  // namespace Qos::Agent
""",
    'Qos/Sm/ChildSlot.h': """template <class T, class U = std::pair<T, T>>
class [[nodiscard]] ChildSlot : Holder<T> {};
""",
    # Nothing here counts as a type the header defines, so it names none.
    'Qos/Sm/Dispatch.h': """namespace Qos::detail { struct Helper {}; }
namespace { struct Hidden {}; }
class Declared;
template <> struct std::hash<ChildSlot<int>> {};
template <class T> struct ChildSlot<T*> {};
struct Outer::Inner {};
// class Commented {};
/* struct Block {}; */
char const* text = "class Quoted {";
enum class Mode : int;
void f(struct stat* s);
""",
    'platform/Pelko/String.h': 'namespace Pelko {\nusing String = std::string;\n'
                               'template <class Tag> class BoundedString {};\n}\n',
    'platform/TypeLib/Record.h': 'template <class R> struct Field {};\n'
                                 'template <class R> concept Record = requires { R::fields(); };\n',
    'platform/Pelko/Assert.h': 'using AssertHandler = void (*)();\nvoid assertHandlerIs();\n',
    'host/Run.cpp': 'struct Unnamed {};\n',
    'tests/support/Fakes.h': 'struct FakeOwner {};\n',
}

# One offending include each: (file, include, what the fault line says).
BAD = [
    ('platform/Kiv/Dir.cpp', 'model/Qos/Rates.h', 'platform/ may not include model/'),
    ('platform/Kiv/Dir.h', 'model/Qos/ConfigEntities.h', 'platform/ may not include model/'),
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


# Includes that make a header heavy: (file, include line, include, what the
# fault line says).
HEAVY = [
    ('Qos/Input/I.h', '#include "model/QosEntities.h"', 'model/QosEntities.h', 'an umbrella header'),
    ('Qos/Input/I.h', '#include "platform/PlatformEntities.h"', 'platform/PlatformEntities.h',
     'an umbrella header'),
    ('model/Qos/Rates.cpp', '#include "model/QosEntitiesImpl.h"', 'model/QosEntitiesImpl.h',
     'an umbrella header'),
    ('platform/Lag/Lag.h', '#include "platform/PlatformEntities.h"', 'platform/PlatformEntities.h',
     'an umbrella header'),
    ('Qos/Config/C.cpp', '#include <nlohmann/json.hpp>', 'nlohmann/json.hpp',
     'the JSON library in the agent'),
    ('Qos/Config/C.h', '#include <nlohmann/json_fwd.hpp>', 'nlohmann/json_fwd.hpp',
     'the JSON library in the agent'),
    ('Qos/Config/C.cpp', '#include "model/Qos/RatesJson.h"', 'model/Qos/RatesJson.h',
     'brings the JSON library into the agent'),
    ('Qos/Config/C.cpp', '#include "platform/Kiv/Excerpt.h"', 'platform/Kiv/Excerpt.h',
     'brings the JSON library into the agent'),
]

ALLOWLIST = 'tools/layering-allowlist.txt'
NAMING_ALLOWLIST = 'tools/naming-allowlist.txt'

# Headers named otherwise than their main class: (file, text, the line and
# the type the fault names).
MISNAMED = [
    ('Qos/Config/RateMath.h', '#pragma once\n\nnamespace Qos {\nstruct ConfigSmUtil {};\n}\n',
     4, 'ConfigSmUtil'),
    ('model/Qos/Enums.h', 'enum class MapType { a };\nenum TrustMode : int { b };\n', 1,
     'MapType'),
    ('platform/Kiv/Notifiee.h', 'class NotifieeConst {};\ntemplate <class T>\n'
     'class NotifieeConstOf : public NotifieeConst {};\n', 1, 'NotifieeConst'),
    ('host/Changes.h', 'extern "C" {\nstruct Change {};\n}\n', 2, 'Change'),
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

    def test_each_heavy_include_fails_naming_file_and_line(self):
        for path, directive, target, why in HEAVY:
            with self.subTest(file=path, include=target):
                status, lines = run({**GOOD, path: '// first line\n' + directive + '\n'})
                self.assertEqual(status, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith(f'{path}:2: "{target}": '), lines[0])
                self.assertIn(why, lines[0])

    def test_the_allowlist_lets_todays_offenders_pass_and_only_shrinks(self):
        heavy = {'Qos/Input/I.h': includes('model/QosEntities.h'),
                 'Qos/Config/C.cpp': '#include <nlohmann/json.hpp>\n'}
        listed = ('# today\'s offenders\n'
                  'Qos/Input/I.h model/QosEntities.h\n'
                  '\n'
                  'Qos/Config/C.cpp nlohmann/json.hpp  # the trace line\n')
        self.assertEqual(run({**GOOD, **heavy, ALLOWLIST: listed}), (0, []))
        status, lines = run({**GOOD, 'Qos/Input/I.h': includes('model/Qos/InputEntities.h'),
                             'Qos/Config/C.cpp': heavy['Qos/Config/C.cpp'], ALLOWLIST: listed})
        self.assertEqual(status, 1)
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith(f'{ALLOWLIST}:2: "model/QosEntities.h": '), lines[0])
        self.assertIn('take the line out of the list', lines[0])

    def test_each_header_named_otherwise_than_its_class_fails_naming_file_and_line(self):
        for path, text, line, first in MISNAMED:
            with self.subTest(file=path):
                status, lines = run({**GOOD, path: text})
                self.assertEqual(status, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith(f'{path}:{line}: '), lines[0])
                self.assertIn(f'defines {first} and no ', lines[0])

    def test_the_naming_allowlist_lets_families_pass_and_only_shrinks(self):
        family = {'model/Qos/Enums.h': 'enum class MapType { a };\n',
                  'Qos/Config/RateMath.h': 'struct ConfigSmUtil {};\n'}
        listed = '# families\nmodel/Qos/Enums.h\n\nQos/Config/RateMath.h  # renamed later\n'
        self.assertEqual(run({**GOOD, **family, NAMING_ALLOWLIST: listed}), (0, []))
        status, lines = run({**GOOD, 'model/Qos/Enums.h': family['model/Qos/Enums.h'],
                             'Qos/Config/RateMath.h': 'struct RateMath {};\n',
                             NAMING_ALLOWLIST: listed})
        self.assertEqual(status, 1)
        self.assertEqual(len(lines), 1, lines)
        self.assertTrue(lines[0].startswith(f'{NAMING_ALLOWLIST}:4: '), lines[0])
        self.assertIn('Qos/Config/RateMath.h', lines[0])
        self.assertIn('take the line out of the list', lines[0])

    def test_an_allowed_edge_that_no_include_takes_fails_naming_the_table_line(self):
        status, lines = run({**GOOD, 'Qos/PolicyMap/P.cpp': includes('Qos/PolicyMap/P.h')})
        self.assertEqual(status, 1)
        self.assertEqual(len(lines), 1, lines)
        where, _, why = lines[0].partition(': ')
        self.assertTrue(where.startswith('tools/check_layers.py:'), lines[0])
        self.assertIn('Qos/PolicyMap/ may include Qos/ClassMap/, but no include does', why)
        with open(CHECKER) as f:
            table = f.read().splitlines()
        number = int(where.split(':')[1])
        self.assertIn("'Qos/PolicyMap': {", table[number - 2])
        self.assertIn("'Qos/ClassMap':", table[number - 1])

    def test_every_fault_is_listed(self):
        status, lines = run({**GOOD, 'model/A.h': includes('Qos/Sm/D.h', 'host/Run.h')})
        self.assertEqual(status, 1)
        self.assertEqual([line.split(': ')[0] for line in lines], ['model/A.h:1', 'model/A.h:2'])


if __name__ == '__main__':
    unittest.main()
