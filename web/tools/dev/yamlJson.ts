// YAML ⇄ JSON through js-yaml (default schema, default dump options).
import { dump, load } from 'js-yaml';
import { fail, ok, type ToolResult } from '../kit/types';

export const YAML_SAMPLE = 'name: Zemlo\ncount: 1';

// Aliases are shared references: a self-referencing anchor makes a cycle, and a few nested
// aliases can stand for billions of values once written out. The walk counts every value as
// the JSON text would repeat it, and stops at a cycle or past the budget.
const VALUE_BUDGET = 1_000_000;

function fitsJson(root: unknown): boolean {
    let budget = VALUE_BUDGET;
    const open = new Set<object>();
    const visit = (value: unknown): boolean => {
        if (--budget < 0) return false;
        if (typeof value !== 'object' || value === null) return true;
        if (open.has(value)) return false;
        open.add(value);
        const children = Array.isArray(value) ? value : Object.values(value);
        for (const child of children) if (!visit(child)) return false;
        open.delete(value);
        return true;
    };
    try {
        return visit(root);
    } catch {
        // deeper than the stack
        return false;
    }
}

export function yamlToJson(text: string): ToolResult<{ output: string }> {
    try {
        const value = load(text);
        if (!fitsJson(value)) return fail('这段 YAML 读不了');
        return ok({ output: JSON.stringify(value, null, 2) ?? 'null' });
    } catch {
        return fail('这段 YAML 读不了');
    }
}

export function jsonToYaml(text: string): ToolResult<{ output: string }> {
    try {
        return ok({ output: dump(JSON.parse(text)) });
    } catch {
        return fail('这段 JSON 读不了');
    }
}
