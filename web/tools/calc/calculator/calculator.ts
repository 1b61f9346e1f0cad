// The keypad calculator as a pure state machine: every key press maps one state to the next.

export type Operator = '+' | '−' | '×' | '÷';
export type Digit = '0' | '1' | '2' | '3' | '4' | '5' | '6' | '7' | '8' | '9';
export type CalcKey = Digit | '.' | Operator | '=' | '⌫' | 'C';

export interface CalcState {
    display: string;
    pending: number | null;
    operator: Operator | null;
    /** The next digit starts a new number. */
    fresh: boolean;
}

export const CALC_ERROR = '不能除以 0';
export const CALC_HINT = '键盘数字和 +-*/，回车等于，退格删除，Esc 清空';
const MAX_DIGITS = 14;

export const initialCalcState: CalcState = { display: '0', pending: null, operator: null, fresh: true };

/** The keypad, row by row; `wide` keys span two columns. */
export const KEYPAD: ReadonlyArray<ReadonlyArray<{ key: CalcKey; wide?: boolean; primary?: boolean }>> = [
    [{ key: 'C' }, { key: '⌫' }, { key: '÷' }, { key: '×' }],
    [{ key: '7' }, { key: '8' }, { key: '9' }, { key: '−' }],
    [{ key: '4' }, { key: '5' }, { key: '6' }, { key: '+' }],
    [{ key: '1' }, { key: '2' }, { key: '3' }, { key: '=', primary: true }],
    [{ key: '0', wide: true }, { key: '.', wide: true }],
];

const OPERATORS: readonly string[] = ['+', '−', '×', '÷'];

export function apply(left: number, operator: Operator, right: number): number {
    switch (operator) {
        case '+':
            return left + right;
        case '−':
            return left - right;
        case '×':
            return left * right;
        case '÷':
            return right === 0 ? NaN : left / right;
    }
}

/** A result as the display shows it: 10 decimals at most, else 10 significant digits. */
export function formatCalcResult(value: number): string {
    if (!Number.isFinite(value)) return CALC_ERROR;
    const rounded = Number(value.toFixed(10)) || 0;
    const text = String(rounded);
    return text.length > MAX_DIGITS ? rounded.toPrecision(10) : text;
}

const displayValue = (display: string): number => Number(display);
const isNumberShown = (display: string): boolean =>
    display !== CALC_ERROR && Number.isFinite(displayValue(display));

export function pressKey(state: CalcState, key: CalcKey): CalcState {
    if (key === 'C') return initialCalcState;
    if (key === '.') return pressDot(state);
    if (key === '=') return pressEquals(state);
    if (key === '⌫') return pressBackspace(state);
    if (OPERATORS.includes(key)) return pressOperator(state, key as Operator);
    return pressDigit(state, key as Digit);
}

function pressDigit(state: CalcState, digit: Digit): CalcState {
    const { display } = state;
    if (state.fresh || display === '0' || display === CALC_ERROR) {
        return { ...state, display: digit, fresh: false };
    }
    if (display.replace(/^-/, '').length >= MAX_DIGITS) return state;
    return { ...state, display: display + digit, fresh: false };
}

function pressDot(state: CalcState): CalcState {
    if (state.fresh || state.display === CALC_ERROR) return { ...state, display: '0.', fresh: false };
    if (state.display.includes('.')) return state;
    return { ...state, display: state.display + '.' };
}

function pressOperator(state: CalcState, operator: Operator): CalcState {
    if (!isNumberShown(state.display)) {
        return { display: '0', pending: null, operator, fresh: true };
    }
    const value = displayValue(state.display);
    if (state.pending !== null && state.operator !== null && !state.fresh) {
        const result = apply(state.pending, state.operator, value);
        return {
            display: formatCalcResult(result),
            pending: Number.isFinite(result) ? result : null,
            operator,
            fresh: true,
        };
    }
    return { ...state, pending: value, operator, fresh: true };
}

function pressEquals(state: CalcState): CalcState {
    if (state.pending === null || state.operator === null) return state;
    const result = apply(state.pending, state.operator, displayValue(state.display));
    return { display: formatCalcResult(result), pending: null, operator: null, fresh: true };
}

function pressBackspace(state: CalcState): CalcState {
    if (state.fresh) return state;
    const display = state.display.slice(0, -1);
    return { ...state, display: display === '' || display === '-' ? '0' : display };
}

const KEYBOARD: Record<string, CalcKey> = {
    '+': '+',
    '-': '−',
    '*': '×',
    x: '×',
    X: '×',
    '/': '÷',
    Enter: '=',
    '=': '=',
    Backspace: '⌫',
    Escape: 'C',
    '.': '.',
};

/** The calculator key a keyboard key stands for, or null when the calculator does not take it. */
export function keyFromKeyboard(key: string): CalcKey | null {
    if (/^[0-9]$/.test(key)) return key as Digit;
    return Object.hasOwn(KEYBOARD, key) ? KEYBOARD[key]! : null;
}
