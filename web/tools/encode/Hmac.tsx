import { useState } from 'react';
import { ErrorLine, PrimaryButton, TextField, ToolFrame, ToolRow, ToolTextArea } from '../kit';
import { hmacSha256 } from './digest';

export default function Hmac() {
    const [key, setKey] = useState('key');
    const [text, setText] = useState('hello');
    const [signature, setSignature] = useState('');
    const [error, setError] = useState('');

    const sign = async () => {
        try {
            setSignature(await hmacSha256(key, text));
            setError('');
        } catch (failure) {
            console.warn('[tools] hmac failed', failure);
            setSignature('');
            setError('签名失败');
        }
    };

    return (
        <ToolFrame>
            <TextField label="密钥" value={key} onChange={setKey} mono />
            <ToolTextArea label="要签名的文本" value={text} onChange={setText} />
            <ToolRow>
                <PrimaryButton onClick={() => void sign()}>生成 HMAC-SHA256</PrimaryButton>
            </ToolRow>
            <ErrorLine text={error} />
            {signature !== '' && (
                <p aria-label="HMAC" data-tool-result="" className="zemlo-field m-0 font-zemlo-mono break-all">
                    {signature}
                </p>
            )}
        </ToolFrame>
    );
}
