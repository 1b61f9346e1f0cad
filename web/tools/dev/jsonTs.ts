// TypeScript declarations inferred from a JSON sample.
import { fail, ok, type ToolResult } from '../kit/types';
import { isPlainObject, setMember, type JsonObject } from './jsonValues';

export interface JsonTsOptions {
    /** Blank means "Root". */
    rootName: string;
    optional: boolean;
    mergeArrays: boolean;
}

export const JSON_TS_SAMPLE = '{"id":1,"name":"a","tags":["x"],"meta":{"ok":true}}';

const IDENTIFIER = /^[A-Za-z_$][A-Za-z0-9_$]*$/;

/** "user-info" → "UserInfo", "123" → "T123", no Latin word → "Item". */
export function interfaceName(key: string): string {
    const name = key
        .replace(/[^A-Za-z0-9_$]+/g, ' ')
        .split(' ')
        .filter((word) => word !== '')
        .map((word) => word[0]!.toUpperCase() + word.slice(1))
        .join('');
    if (name === '') return 'Item';
    return /^[A-Za-z_$]/.test(name) ? name : `T${name}`;
}

function mergeValues(first: unknown, second: unknown): unknown {
    if (first === null) return second;
    if (second === null) return first;
    if (Array.isArray(first) && Array.isArray(second)) return first.length > 0 ? first : second;
    if (isPlainObject(first) && isPlainObject(second)) {
        const merged: JsonObject = {};
        for (const [key, value] of Object.entries(first)) setMember(merged, key, value);
        for (const [key, value] of Object.entries(second)) setMember(merged, key, value);
        return merged;
    }
    return first;
}

/** The objects' fields in order; a field seen again is merged with what is there. */
export function mergeObjects(objects: readonly JsonObject[]): JsonObject {
    const merged: JsonObject = {};
    for (const object of objects) {
        for (const [key, value] of Object.entries(object)) {
            setMember(merged, key, Object.hasOwn(merged, key) ? mergeValues(merged[key], value) : value);
        }
    }
    return merged;
}

const arrayOf = (type: string) => (type.includes(' | ') ? `(${type})[]` : `${type}[]`);

class Declarations {
    readonly interfaces: string[] = [];
    private readonly used: Set<string>;

    constructor(
        rootName: string,
        private readonly options: JsonTsOptions,
    ) {
        this.used = new Set([rootName]);
    }

    private freeName(key: string): string {
        const base = interfaceName(key);
        let name = base;
        for (let n = 2; this.used.has(name); n++) name = `${base}${n}`;
        this.used.add(name);
        return name;
    }

    /** The interface of a non-empty object under the given name; nested ones are listed first. */
    declare(name: string, object: JsonObject): void {
        const lines = Object.entries(object).map(([field, value]) => {
            const shown = IDENTIFIER.test(field) ? field : JSON.stringify(field);
            return `  ${shown}${this.options.optional ? '?' : ''}: ${this.typeOf(value, field)};`;
        });
        this.interfaces.push([`interface ${name} {`, ...lines, '}'].join('\n'));
    }

    typeOf(value: unknown, key: string): string {
        if (value === null) return 'null';
        if (typeof value === 'string') return 'string';
        if (typeof value === 'number') return 'number';
        if (typeof value === 'boolean') return 'boolean';
        if (Array.isArray(value)) return this.arrayType(value, key);
        const object = value as JsonObject;
        if (Object.keys(object).length === 0) return 'Record<string, never>';
        const name = this.freeName(key);
        this.declare(name, object);
        return name;
    }

    private arrayType(items: readonly unknown[], key: string): string {
        if (items.length === 0) return 'unknown[]';
        if (!this.options.mergeArrays) return arrayOf(this.typeOf(items[0], key));
        if (items.every(isPlainObject)) return arrayOf(this.typeOf(mergeObjects(items), key));
        const types: string[] = [];
        items.forEach((item, index) => {
            const type = this.typeOf(item, index === 0 ? key : `${key}${index}`);
            if (!types.includes(type)) types.push(type);
        });
        return types.length === 1 ? arrayOf(types[0]!) : `(${types.join(' | ')})[]`;
    }
}

const POSITION = /position (\d+)/;

export function jsonToTs(text: string, options: JsonTsOptions): ToolResult<{ output: string }> {
    const trimmed = text.trim();
    if (trimmed === '') return fail('请输入 JSON');
    let value: unknown;
    try {
        value = JSON.parse(trimmed);
    } catch (error) {
        const message = error instanceof Error ? error.message : String(error);
        const position = POSITION.exec(message);
        return fail(position ? `JSON 无效（位置 ${position[1]}）：${message}` : `JSON 无效：${message}`);
    }
    const rootName = options.rootName.trim() === '' ? 'Root' : options.rootName.trim();
    const declarations = new Declarations(rootName, options);
    try {
        if (isPlainObject(value) && Object.keys(value).length > 0) {
            declarations.declare(rootName, value);
            return ok({ output: declarations.interfaces.join('\n') });
        }
        const type = declarations.typeOf(value, rootName);
        return ok({ output: [`type ${rootName} = ${type};`, ...declarations.interfaces].join('\n') });
    } catch (error) {
        // nesting deeper than the stack
        return fail(`JSON 无效：${error instanceof Error ? error.message : String(error)}`);
    }
}
