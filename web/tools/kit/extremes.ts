// Math.max(...list) passes every item as an argument and throws past about 100,000 of them.

/** Math.max(floor, ...values) for any number of values. */
export function largest(values: Iterable<number>, floor = -Infinity): number {
    let found = floor;
    for (const value of values) if (value > found) found = value;
    return found;
}

/** Math.min(ceiling, ...values) for any number of values. */
export function smallest(values: Iterable<number>, ceiling = Infinity): number {
    let found = ceiling;
    for (const value of values) if (value < found) found = value;
    return found;
}
