export type RotateOp = 'rot90cw' | 'rot90ccw' | 'rot180' | 'flipH' | 'flipV';

/** A 2D transform as the canvas takes it: x' = a x + c y + e, y' = b x + d y + f. */
export type Matrix = readonly [a: number, b: number, c: number, d: number, e: number, f: number];

export const IDENTITY: Matrix = [1, 0, 0, 1, 0, 0];

const swaps = (op: RotateOp) => op === 'rot90cw' || op === 'rot90ccw';

/** The output size after the operations: each quarter turn swaps width and height. */
export function rotatedSize(width: number, height: number, ops: readonly RotateOp[]): { width: number; height: number } {
    const turns = ops.filter(swaps).length;
    return turns % 2 ? { width: height, height: width } : { width, height };
}

// One operation onto a canvas of the new size w × h: the translate-and-turn of each operation,
// written with exact integers so pixels land on pixels.
function stepMatrix(op: RotateOp, w: number, h: number): Matrix {
    switch (op) {
        case 'rot90cw':
            return [0, 1, -1, 0, w, 0];
        case 'rot90ccw':
            return [0, -1, 1, 0, 0, h];
        case 'rot180':
            return [-1, 0, 0, -1, w, h];
        case 'flipH':
            return [-1, 0, 0, 1, w, 0];
        case 'flipV':
            return [1, 0, 0, -1, 0, h];
    }
}

/** `second` after `first`. */
export function multiply(second: Matrix, first: Matrix): Matrix {
    const [a2, b2, c2, d2, e2, f2] = second;
    const [a1, b1, c1, d1, e1, f1] = first;
    return [
        a2 * a1 + c2 * b1,
        b2 * a1 + d2 * b1,
        a2 * c1 + c2 * d1,
        b2 * c1 + d2 * d1,
        a2 * e1 + c2 * f1 + e2,
        b2 * e1 + d2 * f1 + f2,
    ];
}

/**
 * The operations in order folded into one transform from the picture to the output, so a big
 * picture is drawn once instead of once per operation.
 */
export function rotationTransform(
    width: number,
    height: number,
    ops: readonly RotateOp[],
): { width: number; height: number; matrix: Matrix } {
    let w = width;
    let h = height;
    let matrix = IDENTITY;
    for (const op of ops) {
        if (swaps(op)) [w, h] = [h, w];
        matrix = multiply(stepMatrix(op, w, h), matrix);
    }
    return { width: w, height: h, matrix };
}

export function applyMatrix([a, b, c, d, e, f]: Matrix, x: number, y: number): [number, number] {
    return [a * x + c * y + e, b * x + d * y + f];
}
