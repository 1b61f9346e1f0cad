import { describe, expect, it } from 'vitest';
import { csvToJson, jsonToCsv } from './csvJson';
import { interfaceName, JSON_TS_SAMPLE, jsonToTs, type JsonTsOptions } from './jsonTs';
import { formatSql, SQL_SAMPLE, type SqlFormatOptions } from './sqlFormat';
import { buildQuery, pairsAsText, parseQuery, START_ROWS, URL_PARAMS_SAMPLE } from './urlParams';
import { jsonToXml, MAX_DEPTH, XML_SAMPLE, xmlToJson } from './xml';
import { jsonToYaml, YAML_SAMPLE, yamlToJson } from './yamlJson';

const output = (result: { ok: true; output: string } | { ok: false; error: string }) =>
    result.ok ? result.output : `ERROR ${result.error}`;

describe('csv-json', () => {
    it('reads CSV with a header row, keeping every value as text', () => {
        expect(JSON.parse(output(csvToJson('name,score\n张三,90\n\n李四,"8,5"\n')))).toEqual([
            { name: '张三', score: '90' },
            { name: '李四', score: '8,5' },
        ]);
        expect(output(csvToJson('a\n1'))).toBe('[\n  {\n    "a": "1"\n  }\n]');
    });

    it('converts a one-column CSV despite the delimiter notice', () => {
        expect(JSON.parse(output(csvToJson('name\nA\nB')))).toEqual([{ name: 'A' }, { name: 'B' }]);
    });

    it.each([
        [' \n', '请粘贴 CSV'],
        ['a,b\n1,2,3', 'Too many fields: expected 2 fields but parsed 3'],
    ])('CSV %j fails with %j', (text, error) => {
        expect(csvToJson(text)).toEqual({ ok: false, error });
    });

    it('writes CSV with every key of every object, nested values as JSON text', () => {
        const json = JSON.stringify([{ a: 1, b: { x: [1] } }, { c: 'q"t', a: null }, { b: [1, 2], d: true }]);
        expect(output(jsonToCsv(json))).toBe('a,b,c,d\r\n1,"{""x"":[1]}",,\r\n,,"q""t",\r\n,"[1,2]",,true');
        expect(output(jsonToCsv('[[1,"a,b"],[{"k":1}]]'))).toBe('1,"a,b"\r\n"{""k"":1}"');
        expect(jsonToCsv(' [] ')).toEqual({ ok: true, output: '' });
    });

    it.each([
        ['  ', '请粘贴 JSON 数组'],
        ['[1,', 'JSON 解析失败'],
        ['{"a":1}', '需要 JSON 数组（对象列表）'],
        ['[{"a":1}, 2]', '需要 JSON 数组（对象列表）'],
    ])('JSON %j fails with %j', (text, error) => {
        expect(jsonToCsv(text)).toEqual({ ok: false, error });
    });
});

describe('yaml-json', () => {
    it('converts both ways', () => {
        expect(output(yamlToJson(YAML_SAMPLE))).toBe('{\n  "name": "Zemlo",\n  "count": 1\n}');
        expect(output(jsonToYaml('{"a":[1,{"b":null}],"s":"x: y"}'))).toBe("a:\n  - 1\n  - b: null\ns: 'x: y'\n");
    });

    it('ends unreadable, circular and exploding documents in its own failure text', () => {
        const laughs = ['a: &a [x, x, x, x, x, x, x, x, x, x]'];
        for (let i = 1; i < 9; i++) {
            const [name, prev] = [String.fromCharCode(97 + i), String.fromCharCode(96 + i)];
            laughs.push(`${name}: &${name} [${Array(10).fill(`*${prev}`).join(', ')}]`);
        }
        for (const yaml of ['', 'a: [1', 'a: &x [*x]', laughs.join('\n')]) {
            expect(yamlToJson(yaml)).toEqual({ ok: false, error: '这段 YAML 读不了' });
        }
        expect(jsonToYaml('name: x')).toEqual({ ok: false, error: '这段 JSON 读不了' });
    });
});

describe('json-ts', () => {
    const ts = (json: string, options: Partial<JsonTsOptions> = {}) =>
        output(jsonToTs(json, { rootName: 'Root', optional: false, mergeArrays: true, ...options }));

    it('declares nested interfaces before the ones using them', () => {
        expect(ts(JSON_TS_SAMPLE, { rootName: ' ' })).toBe(
            [
                'interface Meta {',
                '  ok: boolean;',
                '}',
                'interface Root {',
                '  id: number;',
                '  name: string;',
                '  tags: string[];',
                '  meta: Meta;',
                '}',
            ].join('\n'),
        );
    });

    it('merges array elements into one interface, or lists their distinct types', () => {
        expect(ts('{"items":[{"a":1},{"b":"x"}]}')).toBe(
            'interface Items {\n  a: number;\n  b: string;\n}\ninterface Root {\n  items: Items[];\n}',
        );
        expect(ts('{"v":[{"a":null},{"a":2,"l":[]},{"l":[1],"o":{"p":1}},{"o":{"q":"s"}}]}')).toBe(
            'interface O {\n  p: number;\n  q: string;\n}\n' +
                'interface V {\n  a: number;\n  l: number[];\n  o: O;\n}\n' +
                'interface Root {\n  v: V[];\n}',
        );
        // object elements are named from the key, with their index after the first element
        expect(ts('{"mix":[1,"a",2,{"x":1},{"y":2},null]}')).toBe(
            'interface Mix3 {\n  x: number;\n}\ninterface Mix4 {\n  y: number;\n}\n' +
                'interface Root {\n  mix: (number | string | Mix3 | Mix4 | null)[];\n}',
        );
        expect(ts('{"mix":[{"x":1},2]}')).toBe('interface Mix {\n  x: number;\n}\ninterface Root {\n  mix: (Mix | number)[];\n}');
        expect(ts('{"deep":[[1,"a"]],"nums":[1,2]}')).toBe(
            'interface Root {\n  deep: ((number | string)[])[];\n  nums: number[];\n}',
        );
        expect(ts('{"items":[{"a":1},{"b":"x"}]}', { mergeArrays: false, optional: true })).toBe(
            'interface Items {\n  a?: number;\n}\ninterface Root {\n  items?: Items[];\n}',
        );
    });

    it.each([
        ['user-info', 'UserInfo'],
        ['123', 'T123'],
        ['中文', 'Item'],
        ['a_b c$d', 'A_bC$d'],
        ['1st place', 'T1stPlace'],
    ])('names the interface of key %j %j', (key, name) => {
        expect(interfaceName(key)).toBe(name);
    });

    it('keeps names unique, the root name counting as used, and quotes field names that are no identifiers', () => {
        expect(ts('{"root":{"a":1},"x":{"root":{"b":2}},"user-info":{"c":3},"":{"d":4}}')).toBe(
            [
                'interface Root2 {\n  a: number;\n}',
                'interface Root3 {\n  b: number;\n}',
                'interface X {\n  root: Root3;\n}',
                'interface UserInfo {\n  c: number;\n}',
                'interface Item {\n  d: number;\n}',
                'interface Root {\n  root: Root2;\n  x: X;\n  "user-info": UserInfo;\n  "": Item;\n}',
            ].join('\n'),
        );
    });

    it.each([
        ['{}', 'type Root = Record<string, never>;'],
        ['[]', 'type Root = unknown[];'],
        ['"s"', 'type Root = string;'],
        ['[{"a":1}]', 'type Root = Root2[];\ninterface Root2 {\n  a: number;\n}'],
        ['{"e":{},"n":null}', 'interface Root {\n  e: Record<string, never>;\n  n: null;\n}'],
    ])('roots %j as %j', (json, declared) => {
        expect(ts(json)).toBe(declared);
    });

    it('reports where the JSON breaks', () => {
        expect(jsonToTs(' ', { rootName: 'Root', optional: false, mergeArrays: true })).toEqual({
            ok: false,
            error: '请输入 JSON',
        });
        expect(ts('[1 2]')).toMatch(/^ERROR JSON 无效（位置 3）：.*position 3/);
        expect(ts('{"a":}')).toMatch(/^ERROR JSON 无效：Unexpected token/);
    });

    it('ends nesting deeper than the stack in its failure text', () => {
        expect(ts(`${'['.repeat(200_000)}${']'.repeat(200_000)}`)).toMatch(/^ERROR JSON 无效：/);
    });
});

describe('xml reader', () => {
    it.each([
        ['   ', '请输入 XML'],
        ['<a/><b/>', '文档只能有一个根元素（位置 4）'],
        ['<a/> x', '根元素后仍有多余内容（位置 5）'],
        ['<a/><!-- after -->', '文档只能有一个根元素（位置 4）'],
        ['text', "期望 '<'（位置 0）"],
        ['<!-- only -->', "期望 '<'（位置 13）"],
        ['<? x', '声明未闭合（位置 0）'],
        ['<!-- x', '注释未闭合（位置 0）'],
        ['<1a/>', '期望标签名（位置 1）'],
        ['<', '标签未闭合（位置 1）'],
        ['<a x', '标签未闭合（位置 4）'],
        ['<a x="1', '属性值未闭合（位置 5）'],
        ['<a x=1>', '属性值须用引号包裹（位置 5）'],
        ['<a x>', "属性缺少 '='（位置 4）"],
        ['<a /b>', "期望 '>'（位置 4）"],
        ['<a @>', "期望 '>'（位置 3）"],
        ['<a><b></a>', '标签不匹配：期望 </b>，实际 </a>（位置 6）'],
        ['<a>text', '缺少结束标签 </a>（位置 7）'],
        ['<a></a x>', "期望 '>'（位置 7）"],
        ['<a>&#x110000;</a>', '非法实体（位置 3）'],
        ['<a>&#;</a>', '非法实体（位置 3）'],
        ['<a>x &lt y</a>', '实体未结束（位置 5）'],
        ['<a>&nbsp;</a>', '未知实体 &nbsp;（位置 3）'],
        ['<a x="&bad;"/>', '未知实体 &bad;（位置 6）'],
        ['<a><![CDATA[x]]</a>', 'CDATA 未闭合（位置 3）'],
    ])('reads %j: %s', (xml, error) => {
        expect(xmlToJson(xml)).toEqual({ ok: false, error });
    });

    it('turns the sample into JSON and back into the same layout', () => {
        const json = output(xmlToJson(XML_SAMPLE));
        expect(JSON.parse(json)).toEqual({ root: { a: { '@x': '1', '#text': 'hi' }, b: '2' } });
        expect(output(jsonToXml(json))).toBe(XML_SAMPLE);
    });

    it('reads attributes, repeated children, references, and skips declarations and comments', () => {
        const xml = [
            '<?xml version="1.0"?>',
            '<!DOCTYPE r>',
            '<!-- lead -->',
            "<r id='7' id=\"8\" t=\"a&amp;b\">",
            '  <i>1</i><i/><!-- c --><i>&#x4E2D;&#25991;&#X41;</i>',
            '  <s> keep  blanks </s>  tail &lt;&gt;&quot;&apos;',
            '  <__proto__>p</__proto__>',
            '</r>',
        ].join('\n');
        expect(JSON.parse(output(xmlToJson(xml)))).toEqual({
            r: {
                '@id': '8',
                '@t': 'a&b',
                i: ['1', '', '中文A'],
                s: ' keep  blanks ',
                ['__proto__']: 'p',
                '#text': '  tail <>"\'\n  ',
            },
        });
    });

    it.each([
        ['<a><![CDATA[hello]]></a>', { a: 'hello' }],
        ['<a><![CDATA[ <b>&amp; ]] ]]></a>', { a: ' <b>&amp; ]] ' }],
        ['<a>x &amp; <![CDATA[&y]]> z</a>', { a: 'x & &y z' }],
        ['<a><![CDATA[  ]]></a>', { a: '  ' }],
        ['<a k="1"><![CDATA[t]]><b/></a>', { a: { '@k': '1', b: '', '#text': 't' } }],
    ])('keeps the CDATA text of %j', (xml, value) => {
        expect(JSON.parse(output(xmlToJson(xml)))).toEqual(value);
    });

    it('refuses nesting deeper than it can write out', () => {
        const deep = `${'<a>'.repeat(MAX_DEPTH + 2)}${'</a>'.repeat(MAX_DEPTH + 2)}`;
        expect(output(xmlToJson(deep))).toMatch(/^ERROR 嵌套层级过深（位置 \d+）$/);
        const fine = `${'<a>'.repeat(MAX_DEPTH)}${'</a>'.repeat(MAX_DEPTH)}`;
        expect(xmlToJson(fine).ok).toBe(true);
    });
});

describe('xml writer', () => {
    it('writes lists, null, attributes, text and children', () => {
        const json = JSON.stringify({
            doc: { '@v': 'a"<&', '#text': 'x & y', item: [1, null, { '@k': 2 }], empty: {}, flag: false },
            second: 's',
        });
        expect(output(jsonToXml(json))).toBe(
            [
                '<doc v="a&quot;&lt;&amp;">',
                '  x &amp; y',
                '  <item>1</item>',
                '  <item/>',
                '  <item k="2"/>',
                '  <empty/>',
                '  <flag>false</flag>',
                '</doc>',
                '<second>s</second>',
            ].join('\n'),
        );
        expect(output(jsonToXml('{"t":{"@a":"1","#text":"<b>"}}'))).toBe('<t a="1">&lt;b&gt;</t>');
    });

    it('writes every name XML allows, letters of any script included', () => {
        const json = '{"名字":{"@xml:lang":"zh","_a-1.b":"x","é·̀":"v","n😀":null}}';
        expect(output(jsonToXml(json))).toBe(['<名字 xml:lang="zh">', '  <_a-1.b>x</_a-1.b>', '  <é·̀>v</é·̀>', '  <n😀/>', '</名字>'].join('\n'));
    });

    it.each([
        [' ', '请输入 JSON'],
        ['[1]', '根须为对象，且通常只有一个根键'],
        ['null', '根须为对象，且通常只有一个根键'],
        ['{}', '根对象为空'],
        ['{"a b":1}', '不是合法的 XML 名称：a b'],
        ['{"1a":1}', '不是合法的 XML 名称：1a'],
        ['{"a":{"<x>":null}}', '不是合法的 XML 名称：<x>'],
        ['{"a":{"@x y":"1"}}', '不是合法的 XML 名称：x y'],
        ['{"a":{"@":"1"}}', '不是合法的 XML 名称：'],
        ['{"a":[1,{"b=c":2}]}', '不是合法的 XML 名称：b=c'],
        ['{"#comment":"x"}', '不是合法的 XML 名称：#comment'],
    ])('JSON %j fails with %j', (json, error) => {
        expect(jsonToXml(json)).toEqual({ ok: false, error });
    });

    it('names the parse error and fails deep nesting with its own text', () => {
        expect(output(jsonToXml('{"a":'))).toMatch(/^ERROR JSON 无效：/);
        const deep = `{"a":${'{"b":'.repeat(5000)}1${'}'.repeat(5000)}}`;
        expect(jsonToXml(deep)).toEqual({ ok: false, error: '嵌套层级过深' });
    });
});

describe('sql-format', () => {
    const format = (sql: string, options: Partial<SqlFormatOptions> = {}) =>
        output(formatSql(sql, { indent: 2, upper: true, ...options }));

    it('breaks before clauses, indents AND/OR and spaces commas and operators', () => {
        expect(format(SQL_SAMPLE)).toBe('SELECT a, b\nFROM t\nWHERE a = 1\n  AND b = 2\nORDER BY a DESC');
        expect(format(SQL_SAMPLE, { indent: 4, upper: false })).toBe(
            'select a, b\nfrom t\nwhere a = 1\n    and b = 2\norder by a desc',
        );
        expect(format('select * from t left   outer\njoin u on t.id=u.id inner join v on v.a>=u.b or v.c!=1')).toBe(
            'SELECT *\nFROM t\nLEFT OUTER JOIN u\nON t.id = u.id\nINNER JOIN v\nON v.a >= u.b\n  OR v.c != 1',
        );
        expect(format('insert into t(a ,b) values(1,2)')).toBe('INSERT INTO t(a , b)\nVALUES(1, 2)');
        expect(format('select x from t where y in (select y from u)')).toBe(
            'SELECT x\nFROM t\nWHERE y IN (\nSELECT y\nFROM u)',
        );
    });

    it('keeps quoted texts and comments exactly', () => {
        const sql = "select 'it''s  From', \"a\\\" where\", `Order by` /* keep  AND\n  this */ from t";
        expect(format(sql)).toBe(
            "SELECT 'it''s  From', \"a\\\" where\", `Order by` /* keep  AND\n  this */\nFROM t",
        );
        expect(format("select 'open  end")).toBe("SELECT 'open  end");
    });

    it('keeps the break after a line comment, so the code after it stays code', () => {
        expect(format('select a, -- first  column\n b from t')).toBe('SELECT a, -- first  column\nb\nFROM t');
        expect(format('select a -- pick\nfrom t where x=1 -- one\n and y=2 --last')).toBe(
            'SELECT a -- pick\nFROM t\nWHERE x = 1 -- one\n  AND y = 2 --last',
        );
        expect(format('-- head\r\nselect 1')).toBe('-- head\nSELECT 1');
    });

    it('asks for input only when blank', () => {
        expect(formatSql(' \n', { indent: 2, upper: true })).toEqual({ ok: false, error: '请输入 SQL' });
        expect(format('??')).toBe('??');
    });
});

describe('url-params', () => {
    it('reads the query of an address, decoding "+" as a blank', () => {
        const parsed = parseQuery(URL_PARAMS_SAMPLE);
        expect(parsed).toEqual({
            ok: true,
            pairs: [
                { key: 'a', raw: '1', decoded: '1' },
                { key: 'b', raw: '%E4%B8%AD', decoded: '中' },
            ],
        });
        expect(parsed.ok && pairsAsText(parsed.pairs)).toBe('a=1\nb=中');
    });

    it.each([
        ['a+b=c%2', [{ key: 'a b', raw: 'c%2', decoded: 'c%2' }]],
        ['x?k&&v=1=2#frag?z=9', [{ key: 'k', raw: '', decoded: '' }, { key: 'v', raw: '1=2', decoded: '1=2' }]],
        ['a=1&b#c=3', [{ key: 'a', raw: '1', decoded: '1' }, { key: 'b', raw: '', decoded: '' }]],
        ['https://e.com/p? q=%20+x ', [{ key: 'q', raw: '%20+x', decoded: '  x' }]],
    ])('reads %j', (text, pairs) => {
        expect(parseQuery(text)).toEqual({ ok: true, pairs });
    });

    it.each([
        ['  ', '请粘贴 URL 或查询串'],
        ['https://example.com/path', '无查询参数'],
        ['https://example.com/?#a=1', '无查询参数'],
        ['&&', '无查询参数'],
    ])('%j gives %j', (text, error) => {
        expect(parseQuery(text)).toEqual({ ok: false, error });
    });

    it('builds a form-encoded query from the rows with a key', () => {
        expect(buildQuery(START_ROWS, true)).toEqual({ ok: true, output: 'q=%E4%B8%AD%E6%96%87+%E8%AF%8D&page=2' });
        expect(buildQuery([...START_ROWS, { key: ' ', value: 'x' }, { key: 'a&b', value: '' }], false)).toEqual({
            ok: true,
            output: 'q=中文 词&page=2&a&b=',
        });
        expect(buildQuery([{ key: '', value: '1' }], true)).toEqual({ ok: false, error: '请至少填写一个键' });
    });
});
