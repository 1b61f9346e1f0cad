// A small XML reader (elements, attributes, text, the five named and numeric references;
// declarations and comments skipped) and writer, for the XML ⇄ JSON tool. Errors carry the
// 0-based character offset where reading stopped.
import { fail, ok, type ToolResult } from '../kit/types';
import { isPlainObject, setMember, type JsonObject } from './jsonValues';

export const XML_SAMPLE = '<root>\n  <a x="1">hi</a>\n  <b>2</b>\n</root>';

export interface XmlElement {
    name: string;
    /** In document order; a repeated attribute keeps its last value. */
    attributes: Map<string, string>;
    children: XmlElement[];
    /** The element's own text pieces that are not blank only, concatenated. */
    text: string;
}

// Deeper documents are refused before the reader or the writers run out of stack.
export const MAX_DEPTH = 1000;

class XmlError extends Error {
    constructor(
        message: string,
        readonly position: number,
    ) {
        super(message);
    }
}

const NAME_START = /[:_A-Za-z]/;
const NAME_CHAR = /[A-Za-z0-9:._-]/;
const BLANK = /[ \t\r\n]/;
const BLANK_ONLY = /^[ \t\r\n]*$/;
const NAMED: Readonly<Record<string, string>> = { lt: '<', gt: '>', amp: '&', quot: '"', apos: "'" };
const MAX_CODE_POINT = 0x10ffff;
const CDATA_OPEN = '<![CDATA[';

class Reader {
    private pos = 0;

    constructor(private readonly src: string) {}

    private get atEnd(): boolean {
        return this.pos >= this.src.length;
    }

    private startsWith(text: string): boolean {
        return this.src.startsWith(text, this.pos);
    }

    private skipBlanks(): void {
        while (!this.atEnd && BLANK.test(this.src[this.pos]!)) this.pos++;
    }

    private readName(): string {
        const start = this.pos;
        if (this.atEnd || !NAME_START.test(this.src[this.pos]!)) return '';
        this.pos++;
        while (!this.atEnd && NAME_CHAR.test(this.src[this.pos]!)) this.pos++;
        return this.src.slice(start, this.pos);
    }

    /** Skips a comment, "<?…>" or another "<!…>" construct; false when none starts here. */
    private skipMarkup(): boolean {
        const start = this.pos;
        if (this.startsWith('<!--')) {
            const end = this.src.indexOf('-->', this.pos + 4);
            if (end === -1) throw new XmlError('注释未闭合', start);
            this.pos = end + 3;
            return true;
        }
        if (this.startsWith('<?') || this.startsWith('<!')) {
            const end = this.src.indexOf('>', this.pos + 2);
            if (end === -1) throw new XmlError('声明未闭合', start);
            this.pos = end + 1;
            return true;
        }
        return false;
    }

    private decode(raw: string, offset: number): string {
        if (!raw.includes('&')) return raw;
        let out = '';
        let i = 0;
        while (i < raw.length) {
            const amp = raw.indexOf('&', i);
            if (amp === -1) {
                out += raw.slice(i);
                break;
            }
            out += raw.slice(i, amp);
            const at = offset + amp;
            let j = amp + 1;
            if (raw[j] === '#') {
                const hex = raw[j + 1] === 'x' || raw[j + 1] === 'X';
                j += hex ? 2 : 1;
                const digits = hex ? /[0-9A-Fa-f]/ : /[0-9]/;
                const start = j;
                while (j < raw.length && digits.test(raw[j]!)) j++;
                if (raw[j] !== ';') throw new XmlError('实体未结束', at);
                const value = j === start ? Number.NaN : Number.parseInt(raw.slice(start, j), hex ? 16 : 10);
                if (!(value <= MAX_CODE_POINT)) throw new XmlError('非法实体', at);
                out += String.fromCodePoint(value);
            } else {
                const start = j;
                while (j < raw.length && NAME_CHAR.test(raw[j]!)) j++;
                if (raw[j] !== ';') throw new XmlError('实体未结束', at);
                const name = raw.slice(start, j);
                if (!Object.hasOwn(NAMED, name)) throw new XmlError(`未知实体 &${name};`, at);
                out += NAMED[name];
            }
            i = j + 1;
        }
        return out;
    }

    private element(depth: number): XmlElement {
        const open = this.pos;
        if (depth > MAX_DEPTH) throw new XmlError('嵌套层级过深', open);
        if (this.atEnd || this.src[this.pos] !== '<') throw new XmlError("期望 '<'", this.pos);
        this.pos++;
        if (this.atEnd) throw new XmlError('标签未闭合', this.pos);
        const name = this.readName();
        if (name === '') throw new XmlError('期望标签名', this.pos);
        const element: XmlElement = { name, attributes: new Map(), children: [], text: '' };

        for (;;) {
            this.skipBlanks();
            if (this.atEnd) throw new XmlError('标签未闭合', this.pos);
            const char = this.src[this.pos]!;
            if (char === '/') {
                this.pos++;
                if (this.src[this.pos] !== '>') {
                    throw new XmlError(this.atEnd ? '标签未闭合' : "期望 '>'", this.pos);
                }
                this.pos++;
                return element;
            }
            if (char === '>') {
                this.pos++;
                break;
            }
            const attribute = this.readName();
            if (attribute === '') throw new XmlError("期望 '>'", this.pos);
            this.skipBlanks();
            if (this.atEnd) throw new XmlError('标签未闭合', this.pos);
            if (this.src[this.pos] !== '=') throw new XmlError("属性缺少 '='", this.pos);
            this.pos++;
            this.skipBlanks();
            if (this.atEnd) throw new XmlError('标签未闭合', this.pos);
            const quote = this.src[this.pos]!;
            if (quote !== '"' && quote !== "'") throw new XmlError('属性值须用引号包裹', this.pos);
            const end = this.src.indexOf(quote, this.pos + 1);
            if (end === -1) throw new XmlError('属性值未闭合', this.pos);
            const value = this.decode(this.src.slice(this.pos + 1, end), this.pos + 1);
            element.attributes.set(attribute, value);
            this.pos = end + 1;
        }

        const missingClose = () => new XmlError(`缺少结束标签 </${name}>`, this.src.length);
        for (;;) {
            if (this.atEnd) throw missingClose();
            if (this.startsWith('</')) {
                const close = this.pos;
                this.pos += 2;
                const found = this.readName();
                if (found !== name) throw new XmlError(`标签不匹配：期望 </${name}>，实际 </${found}>`, close);
                this.skipBlanks();
                if (this.atEnd) throw missingClose();
                if (this.src[this.pos] !== '>') throw new XmlError("期望 '>'", this.pos);
                this.pos++;
                return element;
            }
            if (this.startsWith(CDATA_OPEN)) {
                // character data is the element's text exactly as written, blanks and "&" included
                const end = this.src.indexOf(']]>', this.pos + CDATA_OPEN.length);
                if (end === -1) throw new XmlError('CDATA 未闭合', this.pos);
                element.text += this.src.slice(this.pos + CDATA_OPEN.length, end);
                this.pos = end + 3;
                continue;
            }
            if (this.skipMarkup()) continue;
            if (this.src[this.pos] === '<') {
                element.children.push(this.element(depth + 1));
                continue;
            }
            const start = this.pos;
            const next = this.src.indexOf('<', this.pos);
            this.pos = next === -1 ? this.src.length : next;
            const text = this.decode(this.src.slice(start, this.pos), start);
            if (!BLANK_ONLY.test(text)) element.text += text;
        }
    }

    document(): XmlElement {
        for (;;) {
            this.skipBlanks();
            if (!this.skipMarkup()) break;
        }
        const root = this.element(0);
        this.skipBlanks();
        if (!this.atEnd) {
            throw new XmlError(this.src[this.pos] === '<' ? '文档只能有一个根元素' : '根元素后仍有多余内容', this.pos);
        }
        return root;
    }
}

export function readXml(text: string): ToolResult<{ root: XmlElement }> {
    if (text.trim() === '') return fail('请输入 XML');
    try {
        return ok({ root: new Reader(text).document() });
    } catch (error) {
        if (error instanceof XmlError) return fail(`${error.message}（位置 ${error.position}）`);
        throw error;
    }
}

/** Attributes as "@name", children by name (a list when repeated), text as "#text". */
export function elementValue(element: XmlElement): unknown {
    if (element.attributes.size === 0 && element.children.length === 0) return element.text;
    const value: JsonObject = {};
    for (const [name, text] of element.attributes) setMember(value, `@${name}`, text);
    const byName = new Map<string, unknown[]>();
    for (const child of element.children) {
        const list = byName.get(child.name);
        if (list) list.push(elementValue(child));
        else byName.set(child.name, [elementValue(child)]);
    }
    for (const [name, values] of byName) setMember(value, name, values.length === 1 ? values[0] : values);
    if (element.text !== '') setMember(value, '#text', element.text);
    return value;
}

export function xmlToJson(text: string): ToolResult<{ output: string }> {
    const read = readXml(text);
    if (!read.ok) return read;
    const document: JsonObject = {};
    setMember(document, read.root.name, elementValue(read.root));
    return ok({ output: JSON.stringify(document, null, 2) });
}

// The names XML 1.0 allows for elements and attributes.
const XML_NAME =
    /^[:A-Z_a-z\u00C0-\u00D6\u00D8-\u00F6\u00F8-\u02FF\u0370-\u037D\u037F-\u1FFF\u200C-\u200D\u2070-\u218F\u2C00-\u2FEF\u3001-\uD7FF\uF900-\uFDCF\uFDF0-\uFFFD\u{10000}-\u{EFFFF}][-.0-9:A-Z_a-z\u00B7\u00C0-\u00D6\u00D8-\u00F6\u00F8-\u037D\u037F-\u1FFF\u200C-\u200D\u203F-\u2040\u2070-\u218F\u2C00-\u2FEF\u3001-\uD7FF\uF900-\uFDCF\uFDF0-\uFFFD\u{10000}-\u{EFFFF}]*$/u;

class NameError extends Error {}

function checkName(name: string): string {
    if (!XML_NAME.test(name)) throw new NameError(`不是合法的 XML 名称：${name}`);
    return name;
}

const escapeText = (text: string) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');
const escapeAttribute = (text: string) => escapeText(text).replace(/"/g, '&quot;');

function scalarText(value: unknown): string {
    if (value === null || value === undefined) return '';
    if (typeof value === 'object') return JSON.stringify(value);
    return String(value);
}

function writeValue(value: unknown, name: string, depth: number, lines: string[]): void {
    if (depth > MAX_DEPTH) throw new RangeError('depth');
    const indent = '  '.repeat(depth);
    if (!Array.isArray(value)) checkName(name);
    if (value === null) {
        lines.push(`${indent}<${name}/>`);
        return;
    }
    if (Array.isArray(value)) {
        for (const item of value) writeValue(item, name, depth, lines);
        return;
    }
    if (typeof value !== 'object') {
        lines.push(`${indent}<${name}>${escapeText(String(value))}</${name}>`);
        return;
    }
    const attributes: string[] = [];
    const children: [string, unknown][] = [];
    let text: string | null = null;
    for (const [key, member] of Object.entries(value)) {
        if (key.startsWith('@')) attributes.push(`${checkName(key.slice(1))}="${escapeAttribute(scalarText(member))}"`);
        else if (key === '#text') text = scalarText(member);
        else children.push([key, member]);
    }
    const open = `${indent}<${name}${attributes.length > 0 ? ` ${attributes.join(' ')}` : ''}`;
    if (children.length === 0 && text === null) {
        lines.push(`${open}/>`);
    } else if (children.length === 0) {
        lines.push(`${open}>${escapeText(text!)}</${name}>`);
    } else {
        lines.push(`${open}>`);
        if (text !== null) lines.push(`${indent}  ${escapeText(text)}`);
        for (const [key, member] of children) writeValue(member, key, depth + 1, lines);
        lines.push(`${indent}</${name}>`);
    }
}

export function jsonToXml(text: string): ToolResult<{ output: string }> {
    const trimmed = text.trim();
    if (trimmed === '') return fail('请输入 JSON');
    let value: unknown;
    try {
        value = JSON.parse(trimmed);
    } catch (error) {
        return fail(`JSON 无效：${error instanceof Error ? error.message : String(error)}`);
    }
    if (!isPlainObject(value)) return fail('根须为对象，且通常只有一个根键');
    const members = Object.entries(value);
    if (members.length === 0) return fail('根对象为空');
    const lines: string[] = [];
    try {
        for (const [name, member] of members) writeValue(member, name, 0, lines);
    } catch (error) {
        return fail(error instanceof NameError ? error.message : '嵌套层级过深');
    }
    return ok({ output: lines.join('\n') });
}
