// Small helpers over parsed JSON values shared by the data converters.

export type JsonObject = Record<string, unknown>;

/** An object that is neither null nor an array. */
export const isPlainObject = (value: unknown): value is JsonObject =>
    typeof value === 'object' && value !== null && !Array.isArray(value);

/** Sets a member as an own property, so a key such as "__proto__" stays an ordinary member. */
export function setMember(target: JsonObject, key: string, value: unknown): void {
    Object.defineProperty(target, key, { value, enumerable: true, writable: true, configurable: true });
}
