"""The generator refuses bad schemas with a message naming the place, the
type and the attribute, and fails the build (exit status 1)."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

GENERATOR = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'tools',
                         'gen_entities.py')


def run(schema, used=None, more=None):
    """Runs the generator on one schema (and optionally a second schema of
    the same library and one used library's schema); returns (exit status,
    stderr, the generated files by name: T.h, More.h, umbrella, T.cpp,
    More.cpp)."""
    with tempfile.TemporaryDirectory() as d:
        args = [sys.executable, '-B', GENERATOR, '--lib', 'T', '--header', f'{d}/TEntities.h',
                '--impl', f'{d}/TEntitiesImpl.h']
        names = {'T.h': f'{d}/t/TEntities.h', 'umbrella': f'{d}/TEntities.h',
                 'T.cpp': f'{d}/T.cpp'}
        for stem, text in (('T', schema), ('More', more)):
            if text is None:
                continue
            path = os.path.join(d, f'{stem}.schema')
            with open(path, 'w') as f:
                f.write(textwrap.dedent(text))
            names[f'{stem}.h'] = f'{d}/t/{stem}Entities.h'
            names[f'{stem}.cpp'] = f'{d}/{stem}.cpp'
            args += ['--schema', path, names[f'{stem}.h'], f't/{stem}Entities.h',
                     names[f'{stem}.cpp']]
        if used:
            upath = os.path.join(d, 'U.schema')
            with open(upath, 'w') as f:
                f.write(textwrap.dedent(used))
            args += ['--use', 'U', upath, 'u/UEntities.h', '--include-lib', 'UEntities.h']
        p = subprocess.run(args, capture_output=True, text=True)
        out = {}
        for key, path in names.items():
            if os.path.exists(path):
                with open(path) as f:
                    out[key] = f.read()
        return p.returncode, p.stderr, out


def includes(text):
    return [line.split(' ', 1)[1] for line in text.splitlines() if line.startswith('#include ')]


BAD = [
    ('pinned id below the next free one', '''
        entity T::A : Kiv::Entity
          value a: Pelko::U32 @0x105
          value b: Pelko::U32 @0x104
        ''', 'T.schema:4: T::A::b: pinned id 260 (0x104) is below the next free id 262 (0x106)'),
    ('pinned id of another level', '''
        entity T::A : Kiv::Entity
          value a: Pelko::U32 @0x182
        ''', 'T.schema:3: T::A::a: id 386 (0x182) is outside level 2 (258..383) of T::A'),
    ('pinned id in the reserved start of the level', '''
        entity T::A : Kiv::Dir
          value a: Pelko::U32 @0x180
        ''', 'T::A::a: id 384 (0x180) is outside level 3 (386..511)'),
    ('two attributes with one pinned id', '''
        entity T::A : Kiv::Entity
          value a: Pelko::U32 @0x105
          value b: Pelko::U32 @0x105
        ''', 'T.schema:4: T::A::b: id 261 (0x105) is already used by T::A::a'),
    ('an attribute on the id of a pinned argument', '''
        entity T::A : Kiv::Entity
          args k: Pelko::U32 @0x102
          value a: Pelko::U32
        ''', 'T.schema:4: T::A::a: id 258 (0x102) is already used by T::A::k'),
    ('too many attributes for the level', '''
        entity T::A : Kiv::Entity
          value a: Pelko::U32 @0x17f
          value b: Pelko::U32
        ''', 'T::A::b: id 384 (0x180) is outside level 2'),
    ('entities without a collection kind', '''
        entity T::A : Kiv::Entity
          entities child[Pelko::U32]: T::B
        entity T::B : Kiv::Entity
          args id: Pelko::U32
        ''', 'T.schema:3: "entities" needs "ordered" or "hashed"'),
    ('a key that is not the first argument', '''
        entity T::A : Kiv::Entity
          entities hashed child[Pelko::String]: T::B
        entity T::B : Kiv::Entity
          args id: Pelko::U32
        ''', 'T::A::child: the key Pelko::String differs from the first creation argument'
             ' of T::B (id: Pelko::U32)'),
    ('a nested type without arguments', '''
        entity T::A : Kiv::Entity
          entities ordered child[Pelko::U32]: T::B
        entity T::B : Kiv::Entity
        ''', 'T::A::child: T::B has no creation argument to serve as the key'),
    ('a nested type that is no entity', '''
        entity T::A : Kiv::Entity
          entity child: Pelko::U32
        ''', 'T::A::child: Pelko::U32 is not an entity type'),
    ('an unknown base', '''
        entity T::A : T::Missing
        ''', 'T.schema:2: T::A: unknown base T::Missing'),
    ('a base cycle', '''
        entity T::A : T::B
        entity T::B : T::A
        ''', 'derives from itself'),
    ('an attribute declared twice', '''
        entity T::A : Kiv::Entity
          value a: Pelko::U32
          counter a: Pelko::U32
        ''', 'T.schema:4: T::A::a is declared twice (also at '),
    ('an attribute hiding a base attribute', '''
        entity T::A : Kiv::Entity
          value a: Pelko::U32
        entity T::B : T::A
          value a: Pelko::U32
        ''', 'T.schema:5: T::B::a is declared twice'),
    ('an unknown kind', '''
        entity T::A : Kiv::Entity
          list a: Pelko::U32
        ''', 'T.schema:3: unknown attribute kind "list"'),
    ('a default where none is taken', '''
        entity T::A : Kiv::Entity
          optional a: Pelko::U32 = 3
        ''', 'a optional attribute takes no default'),
    ('a reserved name', '''
        entity T::A : Kiv::Entity
          value publish: Pelko::U32
        ''', 'the name "publish" is reserved'),
    ('a library that is not given', '''
        uses Other
        entity T::A : Kiv::Entity
        ''', 'uses Other, which is not given to the generator'),
    ('a body line outside an entity', '''
        include "x.h"
          value a: Pelko::U32
        ''', 'T.schema:3: an indented line belongs to an entity'),
    ('a malformed pin', '''
        entity T::A : Kiv::Entity
          value a: Pelko::U32 @x12
        ''', 'a pinned id is written @N'),
    ('a json_include without a path', '''
        json_include TJson.h
        ''', 'T.schema:2: expected json_include "path"'),
    ('counting something other than writes', '''
        entity T::A : Kiv::Entity
          counts reads
        ''', 'T.schema:3: expected "counts writes"'),
    ('an attribute named as the write count', '''
        entity T::A : Kiv::Entity
          value subtreeWrites: Pelko::U64
        ''', 'the name "subtreeWrites" is reserved'),
    ('an indexed family naming no attribute', '''
        entity T::A : Kiv::Entity
          set a: Pelko::U32
          indexed a[T::E]: x=a, y=b
        ''', 'T.schema:4: T::A: indexed a: b is not an attribute of T::A'),
    ('an indexed family of unlike collections', '''
        entity T::A : Kiv::Entity
          set a: Pelko::U32
          set b: Pelko::U16
          indexed a[T::E]: x=a, y=b
        ''', 'T.schema:5: T::A: indexed a: b differs from a in kind, key or type'),
    ('an indexed family of single values', '''
        entity T::A : Kiv::Entity
          value a: Pelko::U32
          value b: Pelko::U32
          indexed a[T::E]: x=a, y=b
        ''', 'T::A: indexed a: a is a value, not a keyed collection'),
    ('an indexed family named as another attribute', '''
        entity T::A : Kiv::Entity
          set a: Pelko::U32
          set b: Pelko::U32
          set c: Pelko::U32
          indexed c[T::E]: x=a, y=b
        ''', 'T::A: indexed c takes the name of an attribute outside it'),
    ('an indexed family with one value twice', '''
        entity T::A : Kiv::Entity
          set a: Pelko::U32
          set b: Pelko::U32
          indexed a[T::E]: x=a, x=b
        ''', 'T.schema:5: indexed a names a value twice'),
    ('an indexed family of one attribute', '''
        entity T::A : Kiv::Entity
          set a: Pelko::U32
          indexed a[T::E]: x=a
        ''', 'T.schema:4: indexed a needs two attributes or more'),
]


class BadSchemas(unittest.TestCase):
    def test_each_is_refused_with_its_place(self):
        for what, schema, message in BAD:
            with self.subTest(what):
                status, err, _ = run(schema)
                self.assertEqual(status, 1, err)
                self.assertIn('gen_entities: error: ', err)
                self.assertIn(message, err)


class GoodSchemas(unittest.TestCase):
    def test_pins_skip_ahead_and_the_next_attribute_follows(self):
        status, err, files = run('''
            entity T::A : Kiv::Entity
              args k: Pelko::U32
              value a: Pelko::U32
              value b: Pelko::U32 = 4 @0x110   # skips 13 ids
              ordered c[Pelko::U32]: Pelko::U32 @273
              set d: Pelko::U32
            ''')
        self.assertEqual(status, 0, err)
        header = files['T.h']
        for line in ('a = 258;', 'b = 272;', 'c = 273;', 'd = 274;'):
            self.assertIn(f'static constexpr Pelko::FieldId {line}', header)
        self.assertNotIn('FieldId k =', header)

    def test_types_of_used_libraries_give_bases_and_levels(self):
        status, err, files = run('''
            uses U
            entity T::A : U::Base
              value a: Pelko::U32
              entities ordered b[Pelko::U32]: U::Base
            ''', used='''
            entity U::Base : Kiv::Dir
              args id: Pelko::U32
            ''')
        self.assertEqual(status, 0, err)
        header = files['T.h']
        self.assertIn('"u/UEntities.h"', includes(header))
        self.assertIn('"UEntities.h"', includes(files['umbrella']))
        self.assertIn('class A : public U::Base', header)
        self.assertIn('a = 514;', header)  # U::Base is at level 3


class PerSchemaHeaders(unittest.TestCase):
    """A schema's header carries what its own classes need and no more."""

    T = '''
        include "t/Values.h"
        json_include "t/ValuesJson.h"
        entity T::A : Kiv::Entity
          args id: Pelko::U32
          value mode: Pelko::U8
          entities ordered b[Pelko::U32]: T::B
        '''
    MORE = '''
        include "t/More.h"
        json_include "t/MoreJson.h"
        entity T::B : T::A
          ref owner: T::C const
        entity T::C : Kiv::Entity
          args root: T::A
          set member: Pelko::U32
        '''

    def setUp(self):
        status, err, self.files = run(self.T, more=self.MORE)
        self.assertEqual(status, 0, err)

    def test_a_base_in_another_schema_includes_its_header(self):
        more = includes(self.files['More.h'])
        self.assertIn('"t/TEntities.h"', more)
        self.assertIn('"t/More.h"', more)
        self.assertNotIn('"t/Values.h"', more)  # it comes with the base's header

    def test_nested_and_referenced_types_are_declared_not_included(self):
        header = self.files['T.h']
        self.assertNotIn('"t/MoreEntities.h"', includes(header))
        self.assertIn('class B;', header)
        self.assertIn('class A : public Kiv::Entity', header)
        self.assertNotIn('class B : public', header)

    def test_headers_need_no_json_and_only_the_collections_they_use(self):
        for name in ('T.h', 'More.h'):
            header = self.files[name]
            self.assertFalse([i for i in includes(header) if 'nlohmann' in i or 'Json' in i])
            self.assertNotIn('nlohmann::json&', header)
            self.assertNotIn('"platform/Kiv/Collections.h"', includes(header))
        self.assertIn('"platform/Kiv/OrderedColl.h"', includes(self.files['T.h']))
        self.assertNotIn('"platform/Kiv/SetColl.h"', includes(self.files['T.h']))
        self.assertIn('"platform/Kiv/SetColl.h"', includes(self.files['More.h']))

    def test_sources_include_the_json_forms_and_the_types_they_make(self):
        source = includes(self.files['T.cpp'])
        self.assertEqual(source[0], '"t/TEntities.h"')
        self.assertIn('<nlohmann/json.hpp>', source)
        self.assertIn('"t/ValuesJson.h"', source)
        self.assertIn('"t/MoreEntities.h"', source)  # makes the nested T::B
        self.assertNotIn('"t/MoreJson.h"', source)
        self.assertIn('template void A::kivToJson(nlohmann::json&) const;', self.files['T.cpp'])

    def test_the_umbrella_includes_every_schema_header_and_json_form(self):
        umbrella = includes(self.files['umbrella'])
        for inc in ('"t/TEntities.h"', '"t/MoreEntities.h"', '"t/ValuesJson.h"', '"t/MoreJson.h"'):
            self.assertIn(inc, umbrella)

    def test_schemas_whose_bases_cross_both_ways_are_refused(self):
        status, err, _ = run('''
            entity T::A : Kiv::Entity
            entity T::B : T::D
            ''', more='''
            entity T::C : T::A
            entity T::D : Kiv::Entity
            ''')
        self.assertEqual(status, 1, err)
        self.assertIn('the headers of these schemas would include each other through their bases',
                      err)


if __name__ == '__main__':
    unittest.main()
