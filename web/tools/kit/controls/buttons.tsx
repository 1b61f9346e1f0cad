import type { ButtonHTMLAttributes } from 'react';

type ButtonProps = Omit<ButtonHTMLAttributes<HTMLButtonElement>, 'type'>;

/** The tool's main action: a pill in the primary colour. */
export function PrimaryButton({ className = '', ...props }: ButtonProps) {
    return <button type="button" className={`zemlo-btn zemlo-btn-primary ${className}`} {...props} />;
}

/** Clear, sample, swap and the like: a pill on the input surface. */
export function SecondaryButton({ className = '', ...props }: ButtonProps) {
    return (
        <button
            type="button"
            className={`zemlo-btn bg-(--zemlo-memo-input-bg) font-medium text-(--color-zemlo-memo-ink) ${className}`}
            {...props}
        />
    );
}
